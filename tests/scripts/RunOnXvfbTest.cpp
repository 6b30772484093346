// scripts/run-on-xvfb (what scripts/run-station runs without a display) with a stand-in
// launcher: how it ends and with which status.
#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A stand-in launcher: notes its pid, ends with 0 on SIGTERM, or by itself with the status
// that the file "end" beside it holds.
const char* const kFakeLauncher = R"sh(#!/bin/sh
folder=$(dirname "$0")
echo $$ > "$folder/launcher.pid"
trap 'echo term > "$folder/launcher.ended"; exit 0' TERM
while [ ! -f "$folder/end" ]; do sleep 0.1; done
echo self > "$folder/launcher.ended"
exit "$(cat "$folder/end")"
)sh";

// A listening endpoint's socket file at `path` (left behind when its owner is gone).
bool MakeEndpoint(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof(address.sun_path))
        return false;
    path.copy(address.sun_path, path.size());
    const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return made;
}

struct StopCase {
    const char* name;
    int signal;      // sent to the script; 0: the launcher ends by itself
    const char* end; // the launcher's own status when it ends by itself
    int expectedStatus;
    const char* ended; // how the launcher ended
};

TEST(RunOnXvfb, CleanStopEndsWithZeroAndALauncherThatEndsPassesItsStatusOn) {
    const StopCase cases[] = {
        {"SIGTERM", SIGTERM, nullptr, 0, "term"},
        {"SIGINT", SIGINT, nullptr, 0, "term"},
        {"launcher ends with 0", 0, "0", 0, "self"},
        {"launcher ends with 3", 0, "3", 3, "self"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        CTempFolder runtime;
        chmod(runtime.Path().c_str(), 0700);
        WriteFileText(folder / "Dorvik", kFakeLauncher);
        chmod((folder / "Dorvik").c_str(), 0700);
        // An endpoint that names a running program which is no station of this folder (as one
        // left by a killed station whose pid came to another program): the stop leaves it be.
        const pid_t bystander = fork();
        if (bystander == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(bystander, 0);
        const std::string endpoints = runtime / "windows/zizudoreV2.00";
        std::filesystem::create_directories(endpoints);
        ASSERT_TRUE(MakeEndpoint(endpoints + "/" + std::to_string(bystander) + "-1"));

        const pid_t script = fork();
        if (script == 0) {
            setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            unsetenv("DISPLAY");
            const std::string path = std::string(TORVANE_SOURCE_DIR) + "/scripts/run-on-xvfb";
            execl(path.c_str(), path.c_str(), folder.Path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(script, 0);
        const bool started =
            WaitFor([&] { return !ReadFileText(folder / "launcher.pid").empty(); }, 20000);
        EXPECT_TRUE(started);
        if (started) {
            if (c.signal)
                kill(script, c.signal);
            else
                WriteFileText(folder / "end", c.end);
        }
        int status = -1;
        const bool ended =
            WaitFor([&] { return waitpid(script, &status, WNOHANG) == script; }, 20000);
        if (!ended) { // never left running
            kill(script, SIGKILL);
            waitpid(script, &status, 0);
        }
        ASSERT_TRUE(ended);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.expectedStatus);
        EXPECT_EQ(ReadFileText(folder / "launcher.ended"), std::string(c.ended) + "\n");
        const pid_t launcher = std::stoi(ReadFileText(folder / "launcher.pid"));
        EXPECT_TRUE(WaitFor([&] { return !IsAlive(launcher); }, 5000));
        EXPECT_TRUE(IsAlive(bystander));
        kill(bystander, SIGKILL);
        waitpid(bystander, nullptr, 0);
    }
}

} // namespace
