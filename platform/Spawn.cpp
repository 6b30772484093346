#include "Spawn.h"

#include "Diagnostics.h"

#include "Prokill.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What the two forked processes tell the caller through the pipe.
struct LaunchReport {
    int kind; // 0: the program's pid, 1: exec failed with errno `value`
    int value;
};

void WriteReport(int fd, int kind, int value) {
    LaunchReport report{kind, value};
    ssize_t ignored = write(fd, &report, sizeof(report));
    (void)ignored;
}

// In a forked child: the standard streams on /dev/null, then the program. An exec that fails is
// reported through `reportFd`. Only async-signal-safe calls: the caller may have threads.
[[noreturn]] void ExecQuietly(const char* path, char* const argv[], int reportFd) {
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
    }
    execv(path, argv);
    WriteReport(reportFd, 1, errno);
    _exit(127);
}

// Refuses a path that is not a full one (said), then opens the pipe a start reports through.
bool OpenLaunchPipe(const std::string& path, int fds[2]) {
    if (path.empty() || path[0] != '/') {
        Report("will not start \"%s\": not a full path\n", path.c_str());
        return false;
    }
    return pipe2(fds, O_CLOEXEC) == 0;
}

} // namespace

bool HasProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

pid_t LaunchDetached(const std::string& path) {
    int fds[2];
    if (!OpenLaunchPipe(path, fds))
        return -1;
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};

    pid_t middle = fork();
    if (middle < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on: the caller may have threads.
        setsid();
        pid_t program = fork();
        if (program != 0) {
            WriteReport(fds[1], program > 0 ? 0 : 1, program > 0 ? program : errno);
            _exit(0);
        }
        ExecQuietly(path.c_str(), argv, fds[1]);
    }

    close(fds[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t launched = -1;
    LaunchReport report{};
    ssize_t n;
    while ((n = read(fds[0], &report, sizeof(report))) == sizeof(report) ||
           (n < 0 && errno == EINTR)) {
        if (n < 0)
            continue;
        if (report.kind == 0) {
            launched = report.value;
        } else {
            Report("cannot start %s: %s\n", path.c_str(), std::strerror(report.value));
            launched = -1;
            break;
        }
    }
    close(fds[0]);
    return launched;
}

pid_t LaunchChild(const std::string& path) {
    int fds[2];
    if (!OpenLaunchPipe(path, fds))
        return -1;
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const pid_t program = fork();
    if (program < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (program == 0) {
        // Only async-signal-safe calls from here on: the caller may have threads.
        setsid();
        ExecQuietly(path.c_str(), argv, fds[1]);
    }
    close(fds[1]);
    // The pipe closes on a successful exec with nothing written.
    LaunchReport report{};
    ssize_t n;
    while ((n = read(fds[0], &report, sizeof(report))) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    if (n == sizeof(report)) {
        Report("cannot start %s: %s\n", path.c_str(), std::strerror(report.value));
        while (waitpid(program, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return program;
}

std::optional<int> ReapChild(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended != pid)
        return std::nullopt;
    return status;
}

pid_t RestartProcess(const std::string& exeName, const std::string& path) {
    if (path.empty() || path[0] != '/')
        return LaunchDetached(path); // refuses, before anything is ended
    pid_t old = static_cast<pid_t>(GetProcessIdFromName(exeName.c_str()));
    if (old > 0 && EndProcess(exeName.c_str()) != 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!HasProcessEnded(old) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return LaunchDetached(path);
}
