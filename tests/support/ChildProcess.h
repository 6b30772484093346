#pragma once
// Starting and ending processes that a test owns, by pid.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TORVANE_TEST_IDLE_PROGRAM
// A copy of the tests' idle program named `name` in `folder` (ending in "/"), so that the test
// controls the executable's file name.
inline std::string CopyIdleProgram(const std::string& folder, const std::string& name) {
    std::string path = folder + name;
    std::filesystem::copy_file(std::string(TORVANE_TEST_IDLE_PROGRAM), path);
    return path;
}
#endif

// Starts `path` without arguments as a child of the test; -1 on failure.
inline pid_t StartChild(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// True while the process exists and is not a zombie.
inline bool IsAlive(pid_t pid) {
    std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = fopen(stat.c_str(), "r");
    if (!f)
        return false;
    char buffer[512] = {};
    size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
    fclose(f);
    std::string line(buffer, n);
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Kills (if still running) and reaps a child the test started.
inline void EndChild(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits up to `ms` by the clock for a condition (a slow condition does not stretch the wait).
template <typename F> bool WaitFor(F condition, int ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        usleep(5000);
    }
    return condition();
}
