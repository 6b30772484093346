#include "Prokill.h"

#include "../support/ChildProcess.h"
#include "../support/ForkedChild.h"
#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class Prokill : public ::testing::Test {
protected:
    std::string IdleProgram(const std::string& name) {
        return CopyIdleProgram(m_programs.Path(), name);
    }
    CTempFolder m_programs;
};

TEST_F(Prokill, OfTwoProcessesNamedAlikeOneCallEndsExactlyTheFirst) {
    const std::string path = IdleProgram("PkTwin.exe");
    pid_t first = StartChild(path);
    pid_t second = StartChild(path);
    ASSERT_LT(first, second); // fresh pids ascend unless the counter wrapped
    // Both children must have become the program (exec) before the first is ended.
    auto running = [&path](pid_t pid) {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == path;
    };
    ASSERT_TRUE(WaitFor([&] { return running(first) && running(second); }));
    ASSERT_EQ(GetProcessIdFromName("PkTwin.exe"), static_cast<unsigned long>(first));

    EXPECT_NE(EndProcess("PkTwin.exe"), 0);
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(IsAlive(second));
    EXPECT_EQ(GetProcessIdFromName("PkTwin.exe"), static_cast<unsigned long>(second));
    EndChild(second);
    EXPECT_EQ(GetProcessIdFromName("PkTwin.exe"), 0ul);
    EXPECT_EQ(EndProcess("PkTwin.exe"), 0);
}

TEST_F(Prokill, NamesThatMatchNothing) {
    const std::string path = IdleProgram("PkCase.exe");
    pid_t child = StartChild(path);
    ASSERT_TRUE(WaitFor([&] { return GetProcessIdFromName("PkCase.exe") != 0; }));
    for (const std::string& name :
         {std::string("pkcase.exe"), std::string("PkCase"), path, std::string("")}) {
        EXPECT_EQ(GetProcessIdFromName(name.c_str()), 0ul) << name;
        EXPECT_EQ(EndProcess(name.c_str()), 0) << name;
    }
    EXPECT_EQ(GetProcessIdFromName(nullptr), 0ul);
    EXPECT_TRUE(IsAlive(child));
    EndChild(child);
}

TEST_F(Prokill, ProgramReplacedWhileRunningStillMatches) {
    const std::string path = IdleProgram("PkReplaced.exe");
    pid_t child = StartChild(path);
    ASSERT_TRUE(WaitFor([&] { return GetProcessIdFromName("PkReplaced.exe") != 0; }));
    std::filesystem::remove(path); // as when the station is rebuilt while it runs
    EXPECT_EQ(GetProcessIdFromName("PkReplaced.exe"), static_cast<unsigned long>(child));
    EXPECT_NE(EndProcess("PkReplaced.exe"), 0);
    waitpid(child, nullptr, 0);
}

TEST_F(Prokill, ZombiesAreNotMatched) {
    const std::string path = IdleProgram("PkZombie.exe");
    pid_t child = StartChild(path);
    ASSERT_TRUE(WaitFor([&] { return GetProcessIdFromName("PkZombie.exe") != 0; }));
    kill(child, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !IsAlive(child); }));
    EXPECT_EQ(GetProcessIdFromName("PkZombie.exe"), 0ul); // not yet reaped, but no longer running
    waitpid(child, nullptr, 0);
}

// Starts `path` as a child of the test running as user `id` (the test must be root).
pid_t StartChildAs(uid_t id, const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) == 0 && setgid(id) == 0 && setuid(id) == 0)
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A process of another user that happens to carry the same name comes first in pid order; the
// caller's own stale process must still be the one that is found and ended.
TEST_F(Prokill, OnlyProcessesOfTheCallersOwnUserAreMatched) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run processes as two other users";
    constexpr uid_t kCaller = 65534, kStranger = 65533;
    chmod(m_programs.Path().c_str(), 0755);
    const std::string path = IdleProgram("PkStale.exe");
    pid_t stranger = StartChildAs(kStranger, path);
    pid_t own = StartChildAs(kCaller, path);
    ASSERT_LT(stranger, own); // fresh pids ascend unless the counter wrapped
    ASSERT_TRUE(WaitFor([&] { return IsAlive(own) && IsAlive(stranger); }));
    // As root every process is a candidate: the first in pid order is found.
    ASSERT_TRUE(WaitFor([&] {
        return GetProcessIdFromName("PkStale.exe") == static_cast<unsigned long>(stranger);
    }));

    int result = RunAsUser(kCaller, [&] {
        if (GetProcessIdFromName("PkStale.exe") != static_cast<unsigned long>(own))
            return 1;
        return EndProcess("PkStale.exe") != 0 ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: another user's process was found, 2: nothing was ended";
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(own); }));
    EXPECT_TRUE(IsAlive(stranger));
    EndChild(stranger);
    EndChild(own);
}

} // namespace
