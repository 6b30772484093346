// What the launcher makes of its station's end and the cause it reads from the station's log.
#include "StationEnd.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// The exit code sits in bits 8 to 15, and zero in the low seven bits marks a normal end: Exited(1)
// is 0x0100.
int Exited(int code) {
    return (code & 0xff) << 8; // as waitpid reports a normal end
}
// The low seven bits hold the signal number and the exit code byte stays zero, so Killed(9) is
// simply 9. The core dump flag, 0x80, is never set.
int Killed(int signal) {
    return signal & 0x7f;
}

// Outside a switch: a close leaves the launcher waiting, a refused second start (a good end
// while another station runs) ends it, a failure is said and ends it.
TEST(StationEnd, ACloseKeepsTheLauncherWaitingARefusedStartEndsItAFailureIsSaid) {
    ASSERT_TRUE(WIFEXITED(Exited(1)) && WEXITSTATUS(Exited(1)) == 1);
    ASSERT_TRUE(WIFSIGNALED(Killed(9)) && WTERMSIG(Killed(9)) == 9);
    const struct {
        int status;
        bool switching;
        bool otherRuns;
        EStationEnd action;
    } cases[] = {
        {Exited(0), false, false, EStationEnd::kKeepWaiting},
        {Exited(0), false, true, EStationEnd::kEndLauncher},
        {Exited(1), false, false, EStationEnd::kReportAndEnd},
        {Exited(1), false, true, EStationEnd::kReportAndEnd},
        {Exited(127), false, false, EStationEnd::kReportAndEnd},
        {Killed(9), false, false, EStationEnd::kReportAndEnd},
        {Exited(0), true, false, EStationEnd::kIgnore},
        {Exited(1), true, true, EStationEnd::kIgnore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StationEndAction(c.status, c.switching, c.otherRuns), c.action)
            << c.status << " " << c.switching << " " << c.otherRuns;
}

TEST(StationEnd, TheCauseIsTheLastLineOfThatProcessWithoutTimePidAndProgram) {
    const std::string log = "2026-12-16 22:13:01.123 4711 Torvane_E.exe: starting\n"
                            "2026-12-16 22:13:01.130 4712 Lensway.exe: slot 0 <- simulated:0\n"
                            "2026-12-16 22:13:01.200 4711 Torvane_E.exe: eSkin.sdt: not found — "
                            "the station does not start\n"
                            "2026-12-16 22:13:02.000 4712 Lensway.exe: stopping\n"
                            "garbage line\n"
                            "2026-12-16 22:13:03.000 47110 Torvane_E.exe: another pid\n";
    // The pid must match as a whole number: 47110 begins with 4711, yet its later line is not
    // taken. Only the program prefix is cut off, so the colon after eSkin.sdt stays in the cause.
    EXPECT_EQ(LastLogWords(log, 4711), "eSkin.sdt: not found — the station does not start");
    EXPECT_EQ(LastLogWords(log, 4712), "stopping");
    // A pid without lines and an empty log both give an empty cause, which StationEndMessage
    // replaces with a sentence of its own.
    EXPECT_EQ(LastLogWords(log, 99), "");
    EXPECT_EQ(LastLogWords("", 4711), "");
    // A line without a program prefix is taken whole.
    EXPECT_EQ(LastLogWords("2026-12-16 22:13:01.123 5 plain words: here\n", 5),
              "plain words: here");
}

TEST(StationEnd, TheMessageSaysHowItEndedThenTheCause) {
    EXPECT_EQ(StationEndMessage("Torvane_E.exe", Exited(1), "eSkin.sdt: not found"),
              "Torvane_E.exe ended with exit status 1.\neSkin.sdt: not found\n"
              "The launcher ends too.");
    EXPECT_EQ(StationEndMessage("Torvane_C.exe", Killed(9), ""),
              "Torvane_C.exe was ended by signal 9.\n"
              "It left no message in its log (Log/ beside it).\nThe launcher ends too.");
}

} // namespace
