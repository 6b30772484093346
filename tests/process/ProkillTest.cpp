#include "Prokill.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(WaitFor(
        [&] { return GetProcessIdFromName("PkTwin.exe") == static_cast<unsigned long>(first); }));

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

} // namespace
