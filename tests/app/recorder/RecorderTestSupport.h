#pragma once
// What the recorder's tests share: a PostgreSQL and a mosquitto of the test's own, the
// recorder as a real process (so it can be killed), stations publishing through the
// station's own publisher, and the questions the tests ask the database.
#include "BrokerFixture.h"
#include "PlantPublisher.h"
#include "PostgresFixture.h"
#include "TempFolder.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The broker keeps any number of messages for an absent recorder (mosquitto keeps 1000 per
// client unless told otherwise).
inline const char* const kRecorderBrokerConfig =
    "allow_anonymous true\nmax_queued_messages 0\nmax_inflight_messages 100\n";

class CRecorderProcess {
public:
    CRecorderProcess(const CTempFolder& folder, std::string clientId);
    ~CRecorderProcess(); // SIGTERM, then waits
    // `extra`: more [Recorder] lines for the settings file.
    bool Start(int brokerPort, const std::string& conninfo, const std::string& shareGroup = "",
               const std::string& extra = "");
    void Kill9();
    void Terminate();
    bool IsRunning() const;
    std::string Log() const;

private:
    const CTempFolder& m_folder;
    std::string m_strClientId;
    pid_t m_pid = -1;
};

// `count` stations named <prefix>1..<prefix>N, each with its own publisher and run.
class CStations {
public:
    CStations(const CTempFolder& folder, int brokerPort, int count,
              const std::string& prefix = "st");
    // One part per station; seq counts on. Part i of a station is NG when i % 7 == 0.
    void PublishRound();
    int Count() const { return static_cast<int>(m_stations.size()); }
    std::int64_t Published() const { return m_nRounds; }
    // Waits until every publisher has handed over its queue.
    bool WaitSent(std::chrono::milliseconds limit);

private:
    struct SStation {
        std::string id;
        std::unique_ptr<CPlantPublisher> publisher;
        std::int64_t run = 0;
    };
    std::vector<SStation> m_stations;
    std::int64_t m_nRounds = 0;
};

// Polls `SELECT count(*) FROM parts` until it reaches `expected`.
bool WaitForParts(const std::string& conninfo, std::int64_t expected,
                  std::chrono::milliseconds limit);
// Per station name: "count distinct min max" of its stored parts' seq.
std::map<std::string, std::string> SeqSummary(const std::string& conninfo);
