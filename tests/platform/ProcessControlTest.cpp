/*
 * Exercises the named lock and the launching, finding and ending of programs with real processes.
 * The fixture gives each test one folder for locks and another for copies of an idle program,
 * whose distinct file names keep a search by name from hitting unrelated processes. A started
 * program shows up under its name only after a moment, so the tests poll with WaitFor before they
 * rely on it. Programs that were launched detached outlive the test unless it ends them.
 */
#include "NamedLock.h"
#include "Prokill.h"
#include "Spawn.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets its own runtime folder so that locks of a running station are never touched.
class ProcessControl : public ::testing::Test {
protected:
    void SetUp() override {
        // With any other mode the folder is passed over, and the locks would land below the home
        // folder instead.
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    }
    // A copy of the idle program under a name no other test uses.
    std::string IdleProgram(const std::string& name) {
        return CopyIdleProgram(m_programs.Path(), name);
    }
    CTempFolder m_runtime;
    CTempFolder m_programs;
};

TEST_F(ProcessControl, LockIsExclusiveAndFreedWhenItsOwnerIsKilled) {
    // The pipe holds the parent back until the child has tried the lock; otherwise the parent
    // could take it first.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t owner = fork();
    if (owner == 0) {
        CNamedLock lock("TestLock");
        char ok = lock.TryAcquire() == CNamedLock::Result::Acquired ? 'y' : 'n';
        ssize_t ignored = write(ready[1], &ok, 1);
        (void)ignored;
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    CNamedLock mine("TestLock");
    EXPECT_EQ(mine.TryAcquire(), CNamedLock::Result::HeldElsewhere);
    EndChild(owner); // SIGKILL: the kernel drops the lock
    EXPECT_EQ(mine.TryAcquire(), CNamedLock::Result::Acquired);
    // The holder asking again gets Acquired, not HeldElsewhere.
    EXPECT_EQ(mine.TryAcquire(), CNamedLock::Result::Acquired);
}

TEST_F(ProcessControl, LockIsNotInheritedByLaunchedPrograms) {
    auto held = std::make_unique<CNamedLock>("TestLock");
    ASSERT_EQ(held->TryAcquire(), CNamedLock::Result::Acquired);
    pid_t program = LaunchDetached(IdleProgram("TvIdleLock.exe"));
    ASSERT_GT(program, 0);
    // The program still runs here. Had it inherited the open lock, releasing ours would not free
    // it.
    held.reset();
    CNamedLock next("TestLock");
    EXPECT_EQ(next.TryAcquire(), CNamedLock::Result::Acquired);
    kill(program, SIGKILL);
}

TEST_F(ProcessControl, LaunchDetachedRunsInItsOwnSessionWithoutTerminal) {
    CTempFolder out;
    const std::string script = m_programs / "report.sh";
    WriteFileText(script, "#!/bin/sh\ncat /proc/$$/stat > " + out / "stat" +
                              "\nreadlink /proc/$$/fd/0 > " + out / "stdin" + "\n");
    chmod(script.c_str(), 0755);
    pid_t pid = LaunchDetached(script);
    ASSERT_GT(pid, 0);
    // The script writes stdin last, so a full line in it means that stat is complete as well.
    ASSERT_TRUE(
        WaitFor([&] { return ReadFileText(out / "stdin").find('\n') != std::string::npos; }));
    // Fields after the command name: state, parent, process group, session, terminal.
    std::string stat = ReadFileText(out / "stat");
    // The command name stands in parentheses and may hold blanks, so reading starts two characters
    // after the last ')': "12 (report.sh) S 1" leaves "S 1".
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0, group = 0, sid = 0;
    int terminal = -1;
    fields >> state >> parent >> group >> sid >> terminal;
    EXPECT_NE(sid, getsid(0));
    EXPECT_EQ(terminal, 0);
    EXPECT_NE(parent, getpid());
    EXPECT_EQ(ReadFileText(out / "stdin"), "/dev/null\n");
}

TEST_F(ProcessControl, LaunchOfMissingProgramFails) {
    EXPECT_EQ(LaunchDetached(m_programs / "NoSuch.exe"), -1);
    std::string notExecutable = m_programs / "plain.txt";
    WriteFileText(notExecutable, "text");
    EXPECT_EQ(LaunchDetached(notExecutable), -1);
}

// A program is started by its full path only, never from the current folder.
TEST_F(ProcessControl, LaunchOfRelativePathIsRefused) {
    IdleProgram("TvRelative.exe");
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    // The program does exist in the folder made current here, so -1 below means a refusal, not a
    // missing file.
    ASSERT_EQ(chdir(m_programs.Path().c_str()), 0);
    pid_t launched = LaunchDetached("TvRelative.exe");
    pid_t restarted = RestartProcess("TvRelative.exe", "./TvRelative.exe");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(launched, -1);
    EXPECT_EQ(restarted, -1);
    for (pid_t pid : {launched, restarted})
        if (pid > 0)
            kill(pid, SIGKILL);
}

TEST_F(ProcessControl, RestartEndsTheStrayCopyAndLeavesExactlyOne) {
    const std::string path = IdleProgram("TvRestart.exe");
    pid_t stray = StartChild(path);
    // Until the child has turned into the program its name is not found, and RestartProcess would
    // have nothing to end.
    ASSERT_TRUE(WaitFor([&] {
        return GetProcessIdFromName("TvRestart.exe") == static_cast<unsigned long>(stray);
    }));

    pid_t fresh = RestartProcess("TvRestart.exe", path);
    ASSERT_GT(fresh, 0);
    // A killed child stays behind as a zombie until its parent waits for it.
    waitpid(stray, nullptr, 0);
    EXPECT_FALSE(IsAlive(stray));
    EXPECT_TRUE(WaitFor([&] {
        return GetProcessIdFromName("TvRestart.exe") == static_cast<unsigned long>(fresh);
    }));
    // EndProcess returns how many processes it ended, so 1 shows that the restart left a single
    // copy.
    EXPECT_EQ(EndProcess("TvRestart.exe"), 1);
    EXPECT_TRUE(WaitFor([&] { return GetProcessIdFromName("TvRestart.exe") == 0; }));
}

TEST_F(ProcessControl, RestartWithNoStrayJustLaunches) {
    const std::string path = IdleProgram("TvFresh.exe");
    pid_t fresh = RestartProcess("TvFresh.exe", path);
    ASSERT_GT(fresh, 0);
    EXPECT_TRUE(WaitFor(
        [&] { return GetProcessIdFromName("TvFresh.exe") == static_cast<unsigned long>(fresh); }));
    kill(fresh, SIGKILL);
}

} // namespace
