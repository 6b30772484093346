// The launcher as a real process: which build it starts, the language switch, a station that
// will not close, and the ways the launcher ends.
#include "LauncherRig.h"

#include "WindowMessage.h"

#include <gtest/gtest.h>
#include <thread>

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

// A switch closes the running station, waits until it is gone, then starts the requested build.
// The first parameter plays no part.
TEST(LauncherProcess, SwitchClosesTheStationThenStartsTheRequestedBuild) {
    struct Case {
        const char* startLanguage;
        long wParam;
        long code;
        const char* build; // nullptr: nothing is started
    };
    const Case cases[] = {
        {"1", 0, 1, kEnglish},
        {"1", 7, 0, kChinese},
        {"0", 0, 1, kEnglish},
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

// A code other than 0 and 1 names no build: the station is not closed, and stderr says why.
TEST(LauncherProcess, SwitchToACodeThatNamesNoBuildClosesNothing) {
    for (long code : {2L, -1L, 5L, 2147483648L}) {
        SCOPED_TRACE(code);
        CLauncherRig rig;
        rig.WriteSetup("[CurrentProduct]\nExecLanguage=1\n");
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
        ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, 0, code));
        ASSERT_TRUE(rig.WaitForLauncherLog("Dorvik: language code " + std::to_string(code) +
                                               " names no build: nothing closed",
                                           10000))
            << Describe(rig);
        // Also in the launcher's own log, for a launcher without a terminal.
        EXPECT_TRUE(rig.WaitForDiagnosticLog("names no build: nothing closed"))
            << rig.DiagnosticLog();
        // A valid request after it is served as usual, so the bad one was not merely slow.
        ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, 0, 0));
        ASSERT_TRUE(rig.WaitForEvents(3)) << Describe(rig);
        const std::vector<CStationEvent> events = rig.Events();
        ASSERT_EQ(events.size(), 3u) << Describe(rig);
        EXPECT_EQ(events[1].kind, "close");
        EXPECT_EQ(events[2].name, kChinese);
    }
}

// Requests in a burst: switches run one at a time, later requests replace pending ones, the
// last one's build runs, and no station is started before the one before it has ended. The
// stations here take 400 ms to open their window and hold a single-instance lock, as the real
// one does; one started while another still runs would log "refused" and stay.
TEST(LauncherProcess, BurstOfSwitchRequestsEndsWithOneStationOfTheLastRequest) {
    struct Case {
        const char* name;
        const char* startLanguage;
        std::vector<long> codes;
        bool bEachAfterALaunch; // the next request only once a new station is being launched
        const char* build;      // the last request's
    };
    std::vector<long> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(i % 2);
    const Case cases[] = {
        {"six alternating", "1", {1, 0, 1, 0, 1, 0}, false, kChinese},
        {"thirty alternating", "0", thirty, false, kEnglish},
        {"each while the last is starting", "1", {0, 1, 0}, true, kChinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLauncherRig rig;
        rig.SetStationMode("slow");
        rig.WriteSetup(std::string("[CurrentProduct]\nExecLanguage=") + c.startLanguage + "\n");
        ASSERT_TRUE(rig.StartLauncher()) << Describe(rig);
        auto launches = [&rig] {
            std::vector<CStationEvent> found;
            for (const CStationEvent& event : rig.Events()) {
                if (event.kind == "launch")
                    found.push_back(event);
            }
            return found;
        };
        ASSERT_TRUE(WaitFor([&] { return !launches().empty(); }, 10000)) << Describe(rig);
        for (long code : c.codes) {
            const std::size_t before = launches().size();
            ASSERT_TRUE(rig.PostToLauncher(kWmSwitchLanguage, 0, code));
            if (c.bEachAfterALaunch) {
                ASSERT_TRUE(WaitFor([&] { return launches().size() > before; }, 30000))
                    << Describe(rig);
            }
        }
        // Settled: the last request's station has its window and nothing else is launched.
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::vector<CStationEvent> events = rig.Events();
                return !events.empty() && events.back().kind == "start" &&
                       events.back().name == c.build && IsAlive(events.back().pid);
            },
            60000))
            << Describe(rig);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // room for a stray one
        const std::vector<CStationEvent> events = rig.Events();
        const std::vector<CStationEvent> launched = launches();
        int alive = 0;
        for (const CStationEvent& event : launched)
            alive += IsAlive(event.pid) ? 1 : 0;
        EXPECT_EQ(alive, 1) << Describe(rig);
        EXPECT_EQ(launched.back().name, c.build) << Describe(rig);
        EXPECT_EQ(events.back().kind, "start") << Describe(rig);
        for (const CStationEvent& event : events)
            EXPECT_NE(event.kind, "refused") << Describe(rig);
        if (!c.bEachAfterALaunch) {
            EXPECT_LE(launched.size(), 3u) << Describe(rig); // requests were not run one by one
        }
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

// A station that fails ends its launcher with status 1 and the cause its log gives (a message
// box where there is a display); one refused because another station runs ends it quietly
// with 0. Nothing else is started.
TEST(LauncherProcess, FailedOrRefusedStationEndsTheLauncherNamingAFailure) {
    const struct {
        const char* mode;
        bool otherStation;
        int status;
        const char* said;
    } cases[] = {
        {"fail", false, 1, "eSkin.sdt: not found — the station does not start"},
        {"done", true, 0, "Torvane_E.exe was refused (a station runs already); the launcher ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CLauncherRig rig;
        rig.WriteSetup("[CurrentProduct]\nExecLanguage=1\n");
        if (c.otherStation) {
            rig.StartStationAlone(); // the station that already runs
            ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
        }
        rig.SetStationMode(c.mode);
        rig.StartLauncher(); // it may be gone before its window is looked for
        EXPECT_EQ(rig.WaitLauncherExit(10000), c.status) << Describe(rig);
        EXPECT_NE(rig.LauncherLog().find(c.said), std::string::npos) << Describe(rig);
        EXPECT_EQ(rig.Events().size(), c.otherStation ? 2u : 1u) << Describe(rig);
    }
}

// A station closed by its own close box leaves the launcher waiting, hidden and reachable, and
// starts nothing; the close message (the station's Exit) then ends it.
TEST(LauncherProcess, StationClosedByItselfLeavesTheLauncherWaitingUntilItIsClosed) {
    CLauncherRig rig;
    rig.WriteSetup("[CurrentProduct]\nExecLanguage=1\n");
    rig.SetStationMode("done");
    rig.StartLauncher();
    ASSERT_TRUE(rig.WaitForEvents(1)) << Describe(rig);
    ASSERT_TRUE(rig.WaitForLauncherLog("Torvane_E.exe was closed; the launcher waits on", 10000))
        << Describe(rig);
    EXPECT_EQ(rig.WaitLauncherExit(1500), -1) << Describe(rig); // still running
    EXPECT_TRUE(FindWindowByTitle("Dorvik"));
    EXPECT_EQ(rig.Events().size(), 1u) << Describe(rig);
    EXPECT_TRUE(rig.SendToLauncher(kWmClose, 0, 0));
    EXPECT_EQ(rig.WaitLauncherExit(10000), 0) << Describe(rig);
}

// Without a private runtime folder nobody could reach the launcher: it says so, in the language
// of the build it would start, and ends with 1, starting nothing.
TEST(LauncherProcess, WithoutARuntimeFolderTheLauncherSaysSoAndStartsNothing) {
    const struct {
        const char* language;
        const char* said;
    } cases[] = {
        {"1", "Dorvik cannot listen under its window title: there is no private runtime folder"},
        {"0", "Dorvik 无法以其窗口标题监听: 没有私有的运行时文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        CLauncherRig rig;
        rig.WriteSetup(std::string("[CurrentProduct]\nExecLanguage=") + c.language + "\n");
        EXPECT_FALSE(rig.StartLauncher(
            {"XDG_RUNTIME_DIR=/proc/no-runtime-folder", "HOME=/proc/no-home-folder"}));
        EXPECT_EQ(rig.WaitLauncherExit(10000), 1) << Describe(rig);
        EXPECT_NE(rig.LauncherLog().find(c.said), std::string::npos) << Describe(rig);
        EXPECT_TRUE(rig.Events().empty()) << Describe(rig);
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
