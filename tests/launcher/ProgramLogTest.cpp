// Programs started as the launcher starts them (detached, standard error on /dev/null) keep
// what they say in their diagnostic log below their application folder.
#include "Spawn.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProgramLog, ProgramsStartedWithoutStandardErrorKeepTheirMessagesInTheirLog) {
    struct Case {
        const char* program;
        const char* setup;
        const char* log;
        const char* expected;
    };
    const Case cases[] = {
        {"Lensway.exe", "[Capture]\nSource=bogus\n", "Log/Lensway.log", "[Capture] Source=bogus"},
        {"Dorvik", "", "Log/Dorvik.log", "Dorvik: cannot start"}, // no station beside it
    };
    CTempFolder runtime;
    chmod(runtime.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1); // Dorvik's window stays private
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        CTempFolder app;
        std::filesystem::copy_file(std::string(TORVANE_STATION_DIR) + "/" + c.program,
                                   app / c.program);
        WriteFileText(app / "Data/setup.ini", c.setup);
        const pid_t pid = LaunchDetached(app / c.program);
        ASSERT_GT(pid, 0);
        const bool said = WaitFor(
            [&] { return ReadFileText(app / c.log).find(c.expected) != std::string::npos; }, 10000);
        kill(pid, SIGTERM); // only the pid we started; Lensway has ended by itself
        WaitFor([&] { return !IsAlive(pid); }, 5000);
        EXPECT_TRUE(said) << ReadFileText(app / c.log);
    }
}

} // namespace
