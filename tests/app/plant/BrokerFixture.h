#pragma once
// A mosquitto of the test's own on 127.0.0.1 at a free port, started and ended by its pid, and
// a collector that subscribes torvane/# and keeps what arrives (its session survives a restart
// of the broker, so nothing sent meanwhile is missed).
#include "TempFolder.h"

#include <mosquitto.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class CTestBroker {
public:
    // `extraConfig` lines go into the configuration (e.g. a password file).
    explicit CTestBroker(std::string extraConfig = "allow_anonymous true\n");
    ~CTestBroker();
    bool Start(); // on the same port each time; true once it accepts connections
    void Stop();  // SIGTERM, then waits
    void Kill9();
    int Port() const { return m_nPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    const CTempFolder& Folder() const { return m_folder; }

private:
    CTempFolder m_folder;
    std::string m_strExtra;
    int m_nPort = 0;
    pid_t m_pid = -1;
};

struct SReceived {
    QString strTopic;
    QByteArray payload;
    bool bRetained = false;
};

class CCollector {
public:
    explicit CCollector(int port, const std::string& clientId = "collector");
    ~CCollector();
    bool WaitConnected(std::chrono::milliseconds limit = std::chrono::seconds(5));
    std::vector<SReceived> Messages();
    // Waits until `done` holds for the messages so far; false on time-out.
    bool WaitFor(const std::function<bool(const std::vector<SReceived>&)>& done,
                 std::chrono::milliseconds limit);

private:
    mosquitto* m_pClient = nullptr;
    std::mutex m_mutex;
    std::vector<SReceived> m_messages;
    bool m_bConnected = false;
};

// Polls `done` every 20 ms up to `limit`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
