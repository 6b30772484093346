// The watchdog with a fake clock and a fake service table; one real process for the check of
// a killed process.
#include "ServiceWatchdog.h"

#include <cctype>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;

class ServiceWatchdogTest : public ::testing::Test {
protected:
    // The watchdog as the station makes it, just after its start-up launched `startUpPid`.
    void Make(pid_t startUpPid) {
        if (startUpPid > 0)
            m_running.insert(startUpPid);
        CServiceWatchdog::SHooks hooks;
        hooks.clockNs = [this] { return m_nNowNs; };
        hooks.findService = [this] { return m_running.empty() ? 0 : *m_running.begin(); };
        hooks.isRunning = [this](pid_t pid) { return m_running.count(pid) != 0; };
        hooks.startService = [this] {
            m_starts.push_back(m_nNowNs);
            const pid_t pid = m_nNextPid++;
            if (!m_bEndsAtOnce)
                m_running.insert(pid);
            return pid;
        };
        hooks.report = [this](const std::string& text) { m_reports.push_back(text); };
        hooks.heartbeatNs = [this](pid_t pid) -> std::int64_t {
            const auto beat = m_beats.find(pid);
            return beat == m_beats.end() ? -1 : beat->second;
        };
        hooks.endService = [this](pid_t pid) {
            m_ended.push_back(m_nNowNs);
            Kill(pid);
        };
        m_watchdog = std::make_unique<CServiceWatchdog>(std::move(hooks));
    }
    // Ticks every 10 ms until `ms`.
    void RunUntil(std::int64_t ms) {
        while (m_nNowNs < ms * kMs) {
            m_nNowNs += 10 * kMs;
            for (pid_t pid : m_beating)
                m_beats[pid] = m_nNowNs;
            m_watchdog->Poll();
        }
    }
    void Kill(pid_t pid) { m_running.erase(pid); }

    std::int64_t m_nNowNs = 0;
    std::set<pid_t> m_running;
    std::vector<std::int64_t> m_starts;
    std::vector<std::string> m_reports;
    std::set<pid_t> m_beating;             // services that renew their heartbeat every tick
    std::map<pid_t, std::int64_t> m_beats; // last heartbeat per service
    std::vector<std::int64_t> m_ended;     // when the watchdog ended a service
    pid_t m_nNextPid = 1000;
    bool m_bEndsAtOnce = false;
    std::unique_ptr<CServiceWatchdog> m_watchdog;
};

TEST_F(ServiceWatchdogTest, EachKillGivesExactlyOneStart) {
    Make(100);
    RunUntil(5000);
    EXPECT_TRUE(m_starts.empty()); // the start-up's service runs: nothing to do
    EXPECT_EQ(m_watchdog->WatchedPid(), 100);

    Kill(100);
    RunUntil(10000);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_LE(m_starts[0], 5100 * kMs); // noticed at the next look, 100 ms on
    EXPECT_EQ(m_watchdog->WatchedPid(), 1000);

    Kill(1000);
    RunUntil(20000);
    ASSERT_EQ(m_starts.size(), 2u);
    EXPECT_LE(m_starts[1], 10100 * kMs);
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_NE(m_reports[0].find("starting it again"), std::string::npos);
}

TEST_F(ServiceWatchdogTest, DeathSoonAfterAStartWaitsUntilTwoSecondsHavePassed) {
    Make(100);
    RunUntil(3000);
    Kill(100);
    RunUntil(3500); // started again at 3100
    ASSERT_EQ(m_starts.size(), 1u);
    Kill(1000);
    RunUntil(10000);
    ASSERT_EQ(m_starts.size(), 2u);
    EXPECT_GE(m_starts[1] - m_starts[0], CServiceWatchdog::kRestartGapNs);
    EXPECT_LE(m_starts[1] - m_starts[0], CServiceWatchdog::kRestartGapNs + 100 * kMs);
}

TEST_F(ServiceWatchdogTest, ServiceThatKeepsEndingIsTriedEveryTwoSecondsAndSaysSoRarely) {
    m_bEndsAtOnce = true;
    Make(0); // the start-up's service has already ended
    RunUntil(120000);
    ASSERT_FALSE(m_starts.empty());
    EXPECT_GE(m_starts[0], CServiceWatchdog::kRestartGapNs); // the start-up counts as a start
    for (std::size_t i = 1; i < m_starts.size(); ++i) {
        EXPECT_GE(m_starts[i] - m_starts[i - 1], CServiceWatchdog::kRestartGapNs) << i;
        EXPECT_LE(m_starts[i] - m_starts[i - 1], CServiceWatchdog::kRestartGapNs + 100 * kMs) << i;
    }
    EXPECT_GE(m_starts.size(), 55u);
    EXPECT_LT(m_reports.size(), 5u);
}

TEST_F(ServiceWatchdogTest, ServiceStartedByAnotherIsWatchedNotStartedAgain) {
    Make(0);
    RunUntil(1000);
    m_running.insert(555); // e.g. started by hand before the watchdog looked
    RunUntil(8000);
    EXPECT_TRUE(m_starts.empty());
    EXPECT_EQ(m_watchdog->WatchedPid(), 555);
}

struct StallCase {
    const char* name;
    bool beats;          // the section speaks for the service
    std::int64_t stopMs; // its heartbeat stops then (0: never)
    std::int64_t endMs;  // when it is ended (0: never)
};

class ServiceWatchdogStall : public ServiceWatchdogTest,
                             public ::testing::WithParamInterface<StallCase> {};

// A service whose heartbeat has stopped for 5 s (stopped, hung) is ended and started again
// once; one whose heartbeat runs, or that no section speaks for, is left alone.
TEST_P(ServiceWatchdogStall, AServiceWithoutHeartbeatForFiveSecondsIsEndedAndStartedAgain) {
    const StallCase c = GetParam();
    Make(100);
    if (c.beats)
        m_beating.insert(100);
    if (c.stopMs) {
        RunUntil(c.stopMs);
        m_beating.clear();
    }
    RunUntil(30000);
    if (c.endMs == 0) {
        EXPECT_TRUE(m_ended.empty()) << c.name;
        EXPECT_TRUE(m_starts.empty()) << c.name;
        return;
    }
    ASSERT_EQ(m_ended.size(), 1u) << c.name;
    EXPECT_GE(m_ended[0], c.endMs * kMs);
    EXPECT_LE(m_ended[0], (c.endMs + 100) * kMs);
    ASSERT_EQ(m_starts.size(), 1u) << c.name; // the new service (1000) has no heartbeat yet
    EXPECT_LE(m_starts[0] - m_ended[0], 200 * kMs);
    EXPECT_EQ(m_watchdog->WatchedPid(), 1000);
    ASSERT_FALSE(m_reports.empty());
    EXPECT_NE(m_reports[0].find("no heartbeat"), std::string::npos) << m_reports[0];
}

INSTANTIATE_TEST_SUITE_P(Heartbeats, ServiceWatchdogStall,
                         ::testing::Values(StallCase{"stopped after 3 s", true, 3000, 8000},
                                           StallCase{"beating", true, 0, 0},
                                           StallCase{"no section of its own", false, 0, 0},
                                           StallCase{"stopped at once", true, 10, 5010}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(ProcessRunningTest, KilledChildIsEndedBeforeAndAfterItIsReaped) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(CServiceWatchdog::IsProcessRunning(child));
    kill(child, SIGKILL);
    // Not reaped yet: a zombie counts as ended.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(CServiceWatchdog::IsProcessRunning(child));
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(CServiceWatchdog::IsProcessRunning(child));
    EXPECT_FALSE(CServiceWatchdog::IsProcessRunning(0));
    EXPECT_FALSE(CServiceWatchdog::IsProcessRunning(-1));
}

} // namespace
