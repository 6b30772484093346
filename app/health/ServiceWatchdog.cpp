/*
 * Keeps one service process running, reaching the system through hooks. Poll notices the end of
 * the watched pid, waits out the restart gap, then adopts a service found by name or starts one. A
 * stalled service is only killed; its end then takes the same path as any other death.
 */
#include "ServiceWatchdog.h"

#include "CaptureStatus.h"
#include "Diagnostics.h"
#include "Prokill.h"
#include "Spawn.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// clockNs, findService and startService have no default and must be set; clockNs is already called
// here. Without heartbeatNs the stall check is off.
CServiceWatchdog::CServiceWatchdog(SHooks hooks) : m_hooks(std::move(hooks)) {
    if (!m_hooks.isRunning)
        m_hooks.isRunning = IsProcessRunning;
    if (!m_hooks.report)
        m_hooks.report = [](const std::string& text) { Report("%s\n", text.c_str()); };
    if (!m_hooks.endService)
        m_hooks.endService = [](pid_t pid) { kill(pid, SIGKILL); };
    m_nStartNs = m_hooks.clockNs();
    m_nPollNs = m_nStartNs;
}

void CServiceWatchdog::Poll() {
    const std::int64_t now = m_hooks.clockNs();
    if (now - m_nPollNs < kPollGapNs)
        return;
    m_nPollNs = now;
    if (m_nPid > 0) {
        if (m_hooks.isRunning(m_nPid)) {
            EndIfStalled(now);
            return;
        }
        // Counted from the last start, or from construction, even for an adopted service. Started
        // at 10 s, an end at 13 s adds one; an end at 16 s resets the run to 0.
        m_nQuickEnds = now - m_nStartNs < kQuickEndNs ? m_nQuickEnds + 1 : 0;
        m_nPid = 0;
        m_bEnding = false;
    }
    // Also reached in the Poll that saw the death: a service that ran 3 s is replaced at once, one
    // that ran 1.2 s only 0.8 s later.
    if (now - m_nStartNs < kRestartGapNs)
        return; // too soon after the last start; the marks say the service is gone meanwhile
    // Started by someone else meanwhile (or the start-up's own service, not watched yet).
    if (const pid_t found = m_hooks.findService(); found > 0) {
        m_nPid = found;
        return;
    }
    // Reports at counts 0 and 1, then at 30, 60 and so on; 2 to 29 stay silent.
    if (m_nQuickEnds <= 1 || m_nQuickEnds % kQuietReports == 0) {
        m_hooks.report(m_nQuickEnds <= 1 ? "capture service ended; starting it again"
                                         : "capture service keeps ending at once (" +
                                               std::to_string(m_nQuickEnds) +
                                               " times); starting it again every 2 s");
    }
    // Set before the attempt, so a failed start waits out the gap too.
    m_nStartNs = now;
    ++m_nStarts;
    const pid_t started = m_hooks.startService();
    m_nPid = started > 0 ? started : 0;
    if (started <= 0)
        ++m_nQuickEnds; // could not start: tried again after the gap, like a quick end
}

void CServiceWatchdog::EndIfStalled(std::int64_t now) {
    // A killed process can still show as running at the next look; m_bEnding keeps the report and
    // the kill from repeating until Poll sees it gone.
    if (m_bEnding || !m_hooks.heartbeatNs)
        return;
    const std::int64_t beat = m_hooks.heartbeatNs(m_nPid);
    if (beat < 0 || now - beat < kStallNs)
        return;
    m_hooks.report("capture service " + std::to_string(m_nPid) + " has given no heartbeat for " +
                   std::to_string((now - beat) / 1000000000) +
                   " s; ending it and starting it again");
    m_bEnding = true;
    m_hooks.endService(m_nPid);
}

bool CServiceWatchdog::IsProcessRunning(pid_t pid) {
    if (pid <= 0)
        return false;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char line[512];
    const std::size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[length] = '\0';
    // The state follows the command name, which may hold blanks and parentheses.
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ' || close[2] == '\0')
        return false;
    // A zombie keeps its /proc entry until its parent reaps it, so the file's existence alone
    // would not prove a running service.
    return close[2] != 'Z' && close[2] != 'X';
}

std::unique_ptr<CServiceWatchdog> MakeServiceWatchdog(const std::string& exeName,
                                                      const std::string& path) {
    if (path.empty() || path[0] != '/' || access(path.c_str(), X_OK) != 0)
        return nullptr;
    CServiceWatchdog::SHooks hooks;
    hooks.clockNs = CaptureClockNs;
    hooks.findService = [exeName] {
        return static_cast<pid_t>(GetProcessIdFromName(exeName.c_str()));
    };
    hooks.startService = [exeName, path] { return RestartProcess(exeName, path); };
    // Shared because std::function needs a copyable callable, which a captured unique_ptr would
    // prevent.
    auto reader = std::make_shared<CCaptureStatusReader>();
    hooks.heartbeatNs = [reader](pid_t pid) -> std::int64_t {
        if (!reader->Map())
            return -1;
        const SCaptureStatus* status = reader->Get();
        // A section left by the previous service carries an old heartbeat, which would get the
        // fresh successor killed as stalled.
        if (!status || status->header.nServicePid != pid) {
            reader->Unmap(); // maybe a section its successor made anew: mapped at the next look
            return -1;
        }
        return status->header.nHeartbeatNs.load(std::memory_order_acquire);
    };
    return std::make_unique<CServiceWatchdog>(std::move(hooks));
}
