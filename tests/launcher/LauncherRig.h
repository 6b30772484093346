#pragma once
// One launcher started from a temporary application folder with a private runtime folder, and
// fake stations (launcher_fake_station) beside it under the builds' names. Everything started
// is ended by pid at the end: the launcher as our child, the fake stations (detached by the
// launcher) by the pids they logged, after checking that the pid still runs our copy.
#include "WindowTitle.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

struct CStationEvent {
    std::string kind; // "start", "close"; with a slow station also "launch" and "refused"
    std::string name; // executable name, for "start" and "launch"
    pid_t pid = -1;
};

class CLauncherRig {
public:
    // `builds`: put the fake station in place as Torvane_C.exe and Torvane_E.exe.
    explicit CLauncherRig(bool builds = true) {
        chmod(m_runtime.Path().c_str(), 0700);
        // The test's own endpoint calls look in the same private runtime folder.
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        std::filesystem::copy_file(std::string(TORVANE_STATION_DIR) + "/Dorvik", m_app / "Dorvik");
        if (builds) {
            for (const char* name : {"Torvane_C.exe", "Torvane_E.exe"})
                std::filesystem::copy_file(TORVANE_FAKE_STATION, m_app / name);
        }
    }
    ~CLauncherRig() {
        EndChild(m_launcher);
        for (const CStationEvent& event : Events()) {
            if ((event.kind == "start" || event.kind == "launch") && RunsOurCopy(event.pid)) {
                kill(event.pid, SIGKILL);
                WaitFor([&] { return !IsAlive(event.pid); }, 5000);
            }
        }
    }
    CLauncherRig(const CLauncherRig&) = delete;
    CLauncherRig& operator=(const CLauncherRig&) = delete;

    void WriteSetup(const std::string& content) {
        WriteFileText(m_app / "Data/setup.ini", content);
    }
    // A file beside the fake stations that changes how they behave ("linger", "hang", "slow").
    void SetStationMode(const std::string& mode) { WriteFileText(m_app / mode, ""); }

    // Starts the launcher and waits until its window can be reached; false if it never could.
    // `env`: variables set for the launcher alone ("NAME=value").
    bool StartLauncher(const std::vector<std::string>& env = {}) {
        m_launcher = fork();
        if (m_launcher == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const std::string& entry : env)
                putenv(const_cast<char*>(entry.c_str()));
            int log = open((m_app / "dorvik.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            const std::string path = m_app / "Dorvik";
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // A launcher that ends first ends the wait (it stays unreaped for WaitLauncherExit).
        auto ended = [this] {
            siginfo_t info{};
            return waitid(P_PID, static_cast<id_t>(m_launcher), &info,
                          WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == m_launcher;
        };
        return m_launcher > 0 &&
               WaitFor([&] { return FindWindowByTitle("Dorvik") || ended(); }, 10000) &&
               FindWindowByTitle("Dorvik");
    }
    pid_t Launcher() const { return m_launcher; }

    // Starts the English fake station by itself, as a station started without this launcher
    // (detached: it is ended by the pid it logs).
    void StartStationAlone() {
        const pid_t child = fork();
        if (child == 0) {
            if (fork() == 0) {
                const std::string path = m_app / "Torvane_E.exe";
                execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            }
            _exit(0);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }

    // The launcher's exit status once it has ended within `ms`, else -1 (it keeps running).
    int WaitLauncherExit(int ms) {
        int status = 0;
        if (!WaitFor([&] { return waitpid(m_launcher, &status, WNOHANG) == m_launcher; }, ms))
            return -1;
        m_launcher = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool SendToLauncher(unsigned message, long wParam, long lParam) {
        const std::vector<std::string> endpoints = ListWindowEndpoints("Dorvik");
        return endpoints.size() == 1 &&
               SendWindowMessage(endpoints[0], message, wParam, lParam, 5000);
    }
    bool PostToLauncher(unsigned message, long wParam, long lParam) {
        const std::vector<std::string> endpoints = ListWindowEndpoints("Dorvik");
        return endpoints.size() == 1 && PostWindowMessage(endpoints[0], message, wParam, lParam);
    }

    // What the fake stations logged, in order.
    std::vector<CStationEvent> Events() const {
        std::vector<CStationEvent> events;
        std::istringstream lines(ReadFileText(m_app / "events.log"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            CStationEvent event;
            fields >> event.kind;
            if (event.kind == "start" || event.kind == "launch")
                fields >> event.name;
            fields >> event.pid;
            events.push_back(event);
        }
        return events;
    }
    bool WaitForEvents(std::size_t count, int ms = 10000) const {
        return WaitFor([&] { return Events().size() >= count; }, ms);
    }
    std::string LauncherLog() const { return ReadFileText(m_app / "dorvik.log"); }
    // The launcher's diagnostic log below its application folder.
    std::string DiagnosticLog() const { return ReadFileText(m_app / "Log/Dorvik.log"); }
    bool WaitForLauncherLog(const std::string& text, int ms) const {
        return WaitFor([&] { return LauncherLog().find(text) != std::string::npos; }, ms);
    }
    // The log file is written after standard error, so a line seen on one may not be in the other
    // yet.
    bool WaitForDiagnosticLog(const std::string& text, int ms = 5000) const {
        return WaitFor([&] { return DiagnosticLog().find(text) != std::string::npos; }, ms);
    }

private:
    bool RunsOurCopy(pid_t pid) const {
        std::error_code ec;
        const std::string exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
        return !ec && exe.rfind(m_app.Path(), 0) == 0 && IsAlive(pid);
    }

    CTempFolder m_app;
    CTempFolder m_runtime;
    pid_t m_launcher = -1;
};
