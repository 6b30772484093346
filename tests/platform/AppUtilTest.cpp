/*
 * Checks how CAppUtil finds the program's folder, creates folders and resolves file names against
 * the application folder. The folder override outlasts the call that sets it, so tests that set it
 * clear it again with an empty string. The current folder is shared by the whole process too, and
 * tests that change it go back before they end. The case without /proc runs in a child with its
 * own mounts, so the test process keeps its /proc.
 */
#include "AppUtil.h"

#include "../support/ForkedChild.h"
#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(AppUtil, AppFolderIsTheExecutablesFolderWithSlash) {
    char exe[4096] = {};
    // readlink does not end its result with a zero. The zeroed buffer and the one byte held back
    // from the size do that.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    std::string expected = std::filesystem::path(exe).parent_path().string() + "/";
    EXPECT_EQ(CAppUtil::GetAppFolder(), expected);
}

TEST(AppUtil, OverrideAnswersUntilCleared) {
    const std::string real = CAppUtil::GetAppFolder();
    // Given without a slash on purpose: the answer must still end in one, as callers append file
    // names directly.
    CAppUtil::OverrideAppFolder("/tmp/station");
    EXPECT_EQ(CAppUtil::GetAppFolder(), "/tmp/station/");
    CAppUtil::OverrideAppFolder("");
    EXPECT_EQ(CAppUtil::GetAppFolder(), real);
}

TEST(AppUtil, CreateFolderPathMakesEveryMissingLevel) {
    CTempFolder folder;
    // Neither Prod nor the folder in it exists yet, so two levels are made in one call, and the
    // closing slash adds no further level.
    CAppUtil::CreateFolderPath(folder / "Prod/616405_001/");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Prod/616405_001"));
    CAppUtil::CreateFolderPath(folder / "Data");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Data"));
}

TEST(AppUtil, FolderContainsMatchesExactly) {
    CTempFolder folder;
    WriteFileText(folder / "eSkin.sdt", "x");
    EXPECT_TRUE(CAppUtil::FolderContains(folder.Path(), "eSkin.sdt"));
    // Path() ends in a slash; cutting it off shows that the folder is accepted in both forms.
    EXPECT_TRUE(
        CAppUtil::FolderContains(folder.Path().substr(0, folder.Path().size() - 1), "eSkin.sdt"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder.Path(), "eskin.sdt"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder.Path(), "eSkin"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder / "missing", "eSkin.sdt"));
    EXPECT_TRUE(CAppUtil::FolderContains("", "proc")); // the empty folder is the root
}

// Every answer is a full path; a relative argument never leads into the current folder.
TEST(AppUtil, LocateFileAnswersFullPathsOnly) {
    CTempFolder app, other, current;
    CAppUtil::OverrideAppFolder(app.Path());
    // The files of the same name lie in different folders, so the path that comes back shows which
    // folder was searched first.
    WriteFileText(app / "eSkin.sdt", "app");
    WriteFileText(app / "skins/blue.sdt", "app");
    WriteFileText(other / "eSkin.sdt", "other");
    WriteFileText(current / "Only.sdt", "current");
    WriteFileText(current / "skins/red.sdt", "current");
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);

    const std::pair<std::string, std::string> cases[] = {
        {other / "eSkin.sdt", other / "eSkin.sdt"}, // found in its own folder
        {"/nowhere/eSkin.sdt", app / "eSkin.sdt"},  // then in the application folder
        {"eSkin.sdt", app / "eSkin.sdt"},
        {"skins/blue.sdt", app / "skins/blue.sdt"}, // a relative folder part is the app's
        {"tmp", "/tmp"},                            // a bare name found in the root folder
        {"Only.sdt", app / "Only.sdt"},             // found nowhere: never the current folder
        {"skins/red.sdt", app / "skins/red.sdt"},
        {"/nowhere/none.sdt", "/nowhere/none.sdt"},
    };
    // A failed expectation does not leave the loop, so the current folder and the override are
    // still restored below.
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(CAppUtil::LocateFile(argument), expected) << argument;
    ASSERT_EQ(chdir(saved), 0);
    CAppUtil::OverrideAppFolder("");
}

TEST(AppUtil, CreateFolderPathRefusesRelativePaths) {
    CTempFolder current;
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    CAppUtil::CreateFolderPath("Data");
    CAppUtil::CreateFolderPath("Prod/616405_001/");
    // Going back comes before the checks, so a failed one cannot leave later tests in a temporary
    // folder that is about to be removed.
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_FALSE(std::filesystem::exists(current / "Data"));
    EXPECT_FALSE(std::filesystem::exists(current / "Prod"));
}

// Without /proc the program cannot know its folder; it must not fall back to the current one.
TEST(AppUtil, AppFolderUnknownIsRefusedNotTheCurrentFolder) {
    // The empty tmpfs hides /proc/self/exe from the child, so the executable's path cannot be read
    // there.
    int result = RunInPrivateMounts([] {
        if (mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0)
            return kChildSetupFailed;
        // Each failed check sets its own bit, so one number carries them all back to the parent: 5
        // means that checks 1 and 4 failed.
        int faults = 0;
        if (!CAppUtil::GetAppFolder().empty())
            faults |= 1;
        if (!CAppUtil::LocateFile("torvane-no-such-skin.sdt").empty())
            faults |= 2;
        if (CAppUtil::LocateFile("/nowhere/eSkin.sdt") != "/nowhere/eSkin.sdt")
            faults |= 4;
        return faults;
    });
    // Private mounts may be refused where the tests run. That says nothing about CAppUtil, so the
    // test is skipped and does not fail.
    if (result == kChildSetupFailed)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0) << "1: a folder was given, 2: a relative skin path, 4: absolute changed";
}

} // namespace
