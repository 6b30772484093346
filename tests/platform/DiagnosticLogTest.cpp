/*
 * Checks the diagnostic log by sending messages through Report, through DiagnosticStream or
 * straight to standard error, and then reading the log file back from disk. The fixture points the
 * application folder at a temporary folder before a test opens the log, and closes the log before
 * it drops that override, since one log serves the whole process and would carry over into the
 * next test. Where a test captures standard error, the text that went there can be checked as well
 * as the file.
 */
#include "DiagnosticLog.h"
#include "AppUtil.h"
#include "Diagnostics.h"

#include "../support/ForkedChild.h"
#include "../support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// A failed stat leaves the zeroed struct, so a missing file gives mode 0 and fails the comparison
// with 0600.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DiagnosticLog : public ::testing::Test {
protected:
    void SetUp() override { CAppUtil::OverrideAppFolder(m_app.Path()); }
    void TearDown() override {
        CloseDiagnosticLog();
        CAppUtil::OverrideAppFolder(std::string());
    }
    std::string LogPath() const { return m_app / "Log/platform_test.log"; }
    CTempFolder m_app;
};

TEST_F(DiagnosticLog, LinesGoToStandardErrorAndToAPrivateLogInTheApplicationFolder) {
    ASSERT_EQ(OpenDiagnosticLog(), LogPath());
    testing::internal::CaptureStderr();
    Report("camera #%d went into slot %d\n", 1, 2);
    // One line comes in two writes. The log must stamp the joined line once, so two lines are
    // expected below, not three.
    std::fprintf(DiagnosticStream(), "service: half ");
    std::fprintf(DiagnosticStream(), "a line\n");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "platform_test: camera #1 went into slot 2\nservice: half a line\n");

    const std::vector<std::string> lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 2u) << ReadFileText(LogPath());
    // "YYYY-MM-DD hh:mm:ss.mmm PID " before each line.
    const std::string pid = " " + std::to_string(getpid()) + " ";
    EXPECT_EQ(lines[0].substr(lines[0].find(pid) + pid.size()),
              "platform_test: camera #1 went into slot 2");
    // The year fills positions 0 to 3 and the seconds 17 and 18, so the separators stand at 4 and
    // 19.
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0][19], '.');
    EXPECT_EQ(lines[1].substr(lines[1].find(pid) + pid.size()), "service: half a line");
    EXPECT_EQ(ModeOf(LogPath()), 0600u);
    EXPECT_EQ(ModeOf(m_app / "Log"), 0700u);
}

TEST_F(DiagnosticLog, RotationKeepsEveryFileWithinItsBoundAndOnlyTheNewestFiles) {
    SDiagnosticLogLimits limits;
    // A message takes 48 bytes even without its stamp, so 200 of them need more than 9600 bytes.
    // The three files have room for 3000, which forces several rotations.
    limits.nMaxFileBytes = 1000;
    limits.nKeptFiles = 2;
    ASSERT_EQ(OpenDiagnosticLog(limits), LogPath());
    testing::internal::CaptureStderr();
    for (int n = 0; n < 200; ++n)
        Report("message number %03d of a long run\n", n);
    testing::internal::GetCapturedStderr();

    for (const std::string& file : {LogPath(), LogPath() + ".1", LogPath() + ".2"}) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_LE(std::filesystem::file_size(file), 1000u) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(LogPath() + ".3"));
    // Oldest first: ".2", ".1", then the current file ending with the last message.
    const std::vector<std::string> older = Lines(LogPath() + ".2");
    const std::vector<std::string> newer = Lines(LogPath() + ".1");
    const std::vector<std::string> current = Lines(LogPath());
    ASSERT_FALSE(older.empty() || newer.empty() || current.empty());
    // Three padded digits make text order the same as number order: "number 009" sorts before
    // "number 010".
    EXPECT_LT(older.back().substr(older.back().find("number")),
              newer.front().substr(newer.front().find("number")));
    EXPECT_NE(current.back().find("message number 199"), std::string::npos);
}

// As the launcher starts a program: what it says, and what libraries write to standard error
// directly, lands in the log.
TEST_F(DiagnosticLog, StandardErrorOnDevNullIsPointedAtTheLog) {
    // Standard error must be on /dev/null before the log opens. Doing this in a child leaves the
    // test process's own standard error alone.
    const int result = RunInChild([] {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull < 0 || dup2(devnull, STDERR_FILENO) < 0)
            return kChildSetupFailed;
        if (!OpenDiagnosticLog())
            return 1;
        Report("ours\n");
        std::fprintf(stderr, "a library's own line\n");
        std::fflush(stderr);
        return 0;
    });
    ASSERT_EQ(result, 0);
    const std::string log = ReadFileText(LogPath());
    EXPECT_NE(log.find("platform_test: ours\n"), std::string::npos) << log;
    EXPECT_NE(log.find("a library's own line\n"), std::string::npos) << log;
}

TEST_F(DiagnosticLog, UnusableApplicationFolderFallsBackToTheRuntimeFolderAndSaysSo) {
    CTempFolder runtime;
    chmod(runtime.Path().c_str(), 0700);
    const char* saved = getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // A plain file under the name Log blocks the folder even for root, whom a permission change
    // would not stop.
    WriteFileText(m_app / "Log", "a file where the folder would be");

    testing::internal::CaptureStderr();
    const std::optional<std::string> path = OpenDiagnosticLog();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(path, runtime / "log/platform_test.log");
    EXPECT_NE(said.find("the diagnostic log is in " + runtime.Path() + "log/"), std::string::npos)
        << said;
    // The local runtime folder goes out of scope before TearDown runs, so the log inside it is
    // closed here.
    CloseDiagnosticLog();
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
