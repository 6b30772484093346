// The launcher as a real process: which build it starts, the language switch, a station that
// will not close, and the ways the launcher ends.
#include "LauncherRig.h"

#include "WindowMessage.h"

#include <gtest/gtest.h>

namespace {

const char* const kChinese = "Torvane_C.exe";
const char* const kEnglish = "Torvane_E.exe";

std::string Describe(const CLauncherRig& rig) {
    std::string text = "launcher log:\n" + rig.LauncherLog() + "events:\n";
    for (const CStationEvent& event : rig.Events())
        text += event.kind + " " + event.name + " " + std::to_string(event.pid) + "\n";
    return text;
}

TEST(LauncherProcess, StartsTheBuildThatTheLanguageCodeNames) {
    struct Case {
        const char* setup; // nullptr: no settings file at all
        const char* build;
    };
    const Case cases[] = {
        {"[CurrentProduct]\nExecLanguage=0\n", kChinese},
        {"[CurrentProduct]\nExecLanguage=1\n", kEnglish},
        {"[CurrentProduct]\nExecLanguage=2\n", kEnglish},
        {"[CurrentProduct]\nExecLanguage=-1\n", kEnglish},
        {"[currentproduct]\nexeclanguage= 1\n", kEnglish},
        {"[CurrentProduct]\nName=x\n", kChinese},
        {nullptr, kChinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup ? c.setup : "(no setup.ini)");
        CLauncherRig rig;
        if (c.setup)
            rig.WriteSetup(c.setup);
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
        const std::vector<CStationEvent> events = rig.Events();
        ASSERT_EQ(events.size(), 1u) << Describe(rig);
        EXPECT_EQ(events[0].name, c.build);
    }
}

// A switch closes the running station, waits until it is gone, then starts the requested build;
// a code other than 0 and 1 closes it and starts nothing. The first parameter plays no part.
TEST(LauncherProcess, SwitchClosesTheStationThenStartsTheRequestedBuild) {
    struct Case {
        const char* startLanguage;
        long wParam;
        long code;
        const char* build; // nullptr: nothing is started
    };
    const Case cases[] = {
        {"1", 0, 1, kEnglish}, {"1", 7, 0, kChinese}, {"0", 0, 1, kEnglish},
        {"1", 0, 5, nullptr},  {"0", 1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::string(c.startLanguage) + ", switch to " +
                     std::to_string(c.code));
        CLauncherRig rig;
        rig.WriteSetup(std::string("[CurrentProduct]\nExecLanguage=") + c.startLanguage + "\n");
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
        const pid_t first = rig.Events()[0].pid;

        ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, c.wParam, c.code));
        if (c.build) {
            ASSERT_TRUE(rig.WaitForEvents(3)) << Describe(rig);
        } else {
            ASSERT_TRUE(rig.WaitForLauncherLog("names no build: nothing started", 10000))
                << Describe(rig);
        }
        const std::vector<CStationEvent> events = rig.Events();
        ASSERT_GE(events.size(), 2u) << Describe(rig);
        EXPECT_EQ(events[1].kind, "close");
        EXPECT_EQ(events[1].pid, first);
        if (c.build) {
            ASSERT_EQ(events.size(), 3u) << Describe(rig);
            EXPECT_EQ(events[2].kind, "start");
            EXPECT_EQ(events[2].name, c.build);
            EXPECT_NE(events[2].pid, first);
        } else {
            EXPECT_EQ(events.size(), 2u) << Describe(rig);
        }
        // Still waiting for the next request.
        EXPECT_TRUE(IsAlive(rig.Launcher()));
        EXPECT_TRUE(FindWindowByTitle("Dorvik"));
    }
}

// A station that answers its close but stays, or never answers it, must not hold the launcher:
// after its bounded wait the launcher says so, starts nothing and still obeys its close.
TEST(LauncherProcess, StationThatDoesNotGoAwayIsGivenUpAndNothingStarts) {
    for (const char* mode : {"linger", "hang"}) {
        SCOPED_TRACE(mode);
        CLauncherRig rig;
        rig.WriteSetup("[CurrentProduct]\nExecLanguage=1\n");
        rig.SetStationMode(mode);
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);

        ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, 0, 1));
        ASSERT_TRUE(
            rig.WaitForLauncherLog("Dorvik: a window titled zizudoreV2.00 is still open", 30000))
            << Describe(rig);
        const std::vector<CStationEvent> events = rig.Events();
        ASSERT_EQ(events.size(), 2u) << Describe(rig);
        EXPECT_EQ(events[1].kind, "close");
        EXPECT_TRUE(IsAlive(events[0].pid));

        EXPECT_TRUE(rig.SendToLauncher(kWmClose, 0, 0));
        EXPECT_EQ(rig.WaitLauncherExit(10000), 0) << Describe(rig);
        EXPECT_EQ(rig.Events().size(), 2u) << Describe(rig);
    }
}

// While it waits for a station to go away the launcher still answers its own window; closed
// then, it ends without starting the new build.
TEST(LauncherProcess, CloseDuringASwitchEndsTheLauncherWithoutStartingTheBuild) {
    CLauncherRig rig;
    rig.WriteSetup("[CurrentProduct]\nExecLanguage=0\n");
    rig.SetStationMode("linger");
    ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
    ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);

    ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, 0, 1));
    ASSERT_TRUE(rig.WaitForEvents(2)) << Describe(rig); // the station was asked to close
    EXPECT_TRUE(rig.SendToLauncher(kWmClose, 0, 0));
    EXPECT_EQ(rig.WaitLauncherExit(10000), 0) << Describe(rig);
    EXPECT_EQ(rig.Events().size(), 2u) << Describe(rig);
    EXPECT_EQ(rig.LauncherLog().find("still open"), std::string::npos) << Describe(rig);
}

// The close message, SIGTERM and SIGINT end the launcher cleanly: its window is gone at once.
// No build lies beside it here: the launcher reports that and keeps waiting meanwhile.
TEST(LauncherProcess, CloseMessageAndSignalsEndTheLauncher) {
    struct Case {
        const char* name;
        int signal; // 0: the close message
    };
    for (const Case& c :
         {Case{"close message", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        CLauncherRig rig(false);
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        ASSERT_TRUE(rig.WaitForLauncherLog("Dorvik: cannot start", 10000)) << Describe(rig);
        EXPECT_TRUE(IsAlive(rig.Launcher()));

        if (c.signal)
            kill(rig.Launcher(), c.signal);
        else
            EXPECT_TRUE(rig.SendToLauncher(kWmClose, 0, 0));
        EXPECT_EQ(rig.WaitLauncherExit(10000), 0) << Describe(rig);
        EXPECT_FALSE(FindWindowByTitle("Dorvik"));
    }
}

// Closing the launcher leaves the station it started running.
TEST(LauncherProcess, ClosingTheLauncherLeavesTheStationRunning) {
    CLauncherRig rig;
    ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
    ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
    EXPECT_TRUE(rig.SendToLauncher(kWmClose, 0, 0));
    EXPECT_EQ(rig.WaitLauncherExit(10000), 0) << Describe(rig);
    EXPECT_TRUE(IsAlive(rig.Events()[0].pid));
    EXPECT_EQ(rig.Events().size(), 1u);
}

} // namespace
