#pragma once
// Starts the capture service again when it has ended while the station runs.
//
// It watches the service's process: the pid its own start returned, else the one found by
// name (the service that the station's start-up launched). A watched pid that is gone or a
// zombie is a death; the service is then started again through `startService` (the station's
// start-up call), at once when the last start is at least kRestartGapNs ago, otherwise as soon
// as that gap has passed. So every death gives exactly one start, and a service that keeps
// ending at once (no cameras) is tried once every 2 s, never more often. The station's own
// start-up counts as the first start. A service that still runs but has given no heartbeat
// for kStallNs (stopped, hung) is ended by its pid and then counts as a death like any other.
// GUI thread (or any single thread); Poll is cheap
// (one /proc read every kPollGapNs, a search by name only before a start).
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// The capture service the station starts, keeps running and ends, by its file name.
inline constexpr const char* kCaptureServiceName = "Lensway.exe";

class CServiceWatchdog {
public:
    static constexpr std::int64_t kRestartGapNs = 2000000000;
    static constexpr std::int64_t kPollGapNs = 100000000;
    // A service that ends sooner after its start counts as ending at once; runs of those are
    // reported only now and then.
    static constexpr std::int64_t kQuickEndNs = 5000000000;
    static constexpr int kQuietReports = 30;
    static constexpr std::int64_t kStallNs = 5000000000;

    struct SHooks {
        std::function<std::int64_t()> clockNs;          // monotonic
        std::function<pid_t()> findService;             // pid of a running service, 0 when none
        std::function<pid_t()> startService;            // starts it: its pid, or -1
        std::function<bool(pid_t)> isRunning;           // default: /proc/<pid> exists, no zombie
        std::function<void(const std::string&)> report; // default: Report() on stderr
        // Monotonic time of the last heartbeat of service `pid`, -1 when none is known for it
        // (no status section, or one of another service): such a service is never ended.
        std::function<std::int64_t(pid_t)> heartbeatNs;
        std::function<void(pid_t)> endService; // default: SIGKILL to the pid
    };

    explicit CServiceWatchdog(SHooks hooks);

    // One look; call it at every frame tick (it does nothing until kPollGapNs has passed).
    void Poll();

    int Starts() const { return m_nStarts; }
    pid_t WatchedPid() const { return m_nPid; }

    // True when `pid` exists and is not a zombie.
    static bool IsProcessRunning(pid_t pid);

private:
    // The watched service runs without a heartbeat for kStallNs: ends it once.
    void EndIfStalled(std::int64_t now);

    SHooks m_hooks;
    pid_t m_nPid = 0; // watched service, 0 = none known
    std::int64_t m_nStartNs;
    std::int64_t m_nPollNs;
    int m_nStarts = 0;
    int m_nQuickEnds = 0; // consecutive services that ended within kQuickEndNs
    bool m_bEnding = false; // the watched service was ended for a stall; waiting for its end
};

#include <memory>

// The station's watchdog of the capture service `exeName` at `path`: found by name among the
// user's processes, started with RestartProcess (as the station's start-up does), reported on
// stderr, its heartbeat read from the capture status section. nullptr when `path` is not an
// executable file: there is nothing to start then.
std::unique_ptr<CServiceWatchdog> MakeServiceWatchdog(const std::string& exeName,
                                                      const std::string& path);
