/*
 * Runs the recorder as a child process and feeds it generated parts, then reads back what reached
 * the database. Start writes an ini file and forks; settings and log are named after the client
 * id, so a restart under the same id reuses both. Stations publish in rounds that share one
 * counter, which serves as each part's sequence number. WaitSent covers the way out of the
 * publishers, WaitForParts the arrival in the parts table, and SeqSummary then shows gaps or
 * duplicates per station.
 */
#include "RecorderTestSupport.h"

#include "PlantMessages.h"

#include <QDateTime>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

CRecorderProcess::CRecorderProcess(const CTempFolder& folder, std::string clientId)
    : m_folder(folder), m_strClientId(std::move(clientId)) {}

CRecorderProcess::~CRecorderProcess() {
    Terminate();
}

bool CRecorderProcess::Start(int brokerPort, const std::string& conninfo,
                             const std::string& shareGroup, const std::string& extra) {
    const std::string settings = m_folder / (m_strClientId + ".ini");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child can read it. `extra` comes last and so still falls under [Recorder].
    std::ofstream(settings) << "[Recorder]\nBroker=127.0.0.1:" << brokerPort << "\n"
                            << "Database=" << conninfo << "\n"
                            << "ShareGroup=" << shareGroup << "\n"
                            << extra;
    const std::string log = m_folder / (m_strClientId + ".log");
    const std::string program = std::string(TORVANE_STATION_DIR) + "/torvane-recorder";
    m_pid = fork();
    if (m_pid == 0) {
        // Append mode keeps the output of earlier runs when a test restarts the recorder.
        if (!freopen(log.c_str(), "a", stderr))
            _exit(125);
        execl(program.c_str(), program.c_str(), "--settings", settings.c_str(), "--client-id",
              m_strClientId.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    // True means the fork worked, not that the recorder came up.
    return m_pid > 0;
}

void CRecorderProcess::Kill9() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void CRecorderProcess::Terminate() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool CRecorderProcess::IsRunning() const {
    // With WNOHANG, waitpid returns 0 only while the child still runs.
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

std::string CRecorderProcess::Log() const {
    std::ifstream in(m_folder / (m_strClientId + ".log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CStations::CStations(const CTempFolder& folder, int brokerPort, int count,
                     const std::string& prefix) {
    const std::int64_t run = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        SStation s;
        s.id = prefix + std::to_string(i + 1);
        // The offset gives stations created in the same millisecond different runs.
        s.run = run + i;
        SPlantSettings settings;
        settings.strHost = "127.0.0.1";
        settings.nPort = brokerPort;
        settings.strStationId = s.id;
        settings.strQueuePath = folder / (s.id + "-queue.txt");
        s.publisher = std::make_unique<CPlantPublisher>(settings, [](const std::string&) {});
        m_stations.push_back(std::move(s));
    }
}

void CStations::PublishRound() {
    ++m_nRounds;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (SStation& s : m_stations) {
        SInspectedPart p;
        p.nTimeMs = now;
        p.strProduct = "616405_001";
        p.strOperator = "op1";
        p.nFrame[0] = m_nRounds;
        p.bPartOk = m_nRounds % 7 != 0;
        p.bCameraInspected[0] = true;
        p.bCameraOk[0] = p.bPartOk;
        // The value cycles from 5.000 to 5.049, inside 4.9 to 5.1 even in round 7, whose kTooLarge
        // follows from bPartOk.
        p.items.push_back({1, "head", 0, 5.0 + 0.001 * static_cast<double>(m_nRounds % 50), true,
                           true, 4.9, 5.1,
                           p.bPartOk ? EItemVerdict::kPass : EItemVerdict::kTooLarge, ""});
        s.publisher->Publish("part", PartMessage({s.id, s.run, m_nRounds, now}, p));
    }
}

bool CStations::WaitSent(std::chrono::milliseconds limit) {
    return WaitUntil(
        [&] {
            for (const SStation& s : m_stations)
                if (s.publisher->Backlog() > 0)
                    return false;
            return true;
        },
        limit);
}

bool WaitForParts(const std::string& conninfo, std::int64_t expected,
                  std::chrono::milliseconds limit) {
    return WaitUntil(
        [&] {
            const std::string n = QueryText(conninfo, "SELECT count(*) FROM parts");
            // An empty answer counts as not there yet and never reaches stoll, which would throw.
            return !n.empty() && std::stoll(n) >= expected;
        },
        limit);
}

std::map<std::string, std::string> SeqSummary(const std::string& conninfo) {
    std::map<std::string, std::string> out;
    // Sequence numbers 1, 2, 2, 3 give "4 3 1 3": a total above the distinct count means
    // duplicates. Stations without parts get no entry.
    const std::string rows = QueryText(
        conninfo, "SELECT s.name || ' ' || count(*) || ' ' || count(DISTINCT p.seq) || ' ' || "
                  "min(p.seq) || ' ' || max(p.seq) FROM parts p JOIN stations s USING (station_id) "
                  "GROUP BY s.name");
    std::stringstream in(rows);
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        out[line.substr(0, space)] = line.substr(space + 1);
    }
    return out;
}
