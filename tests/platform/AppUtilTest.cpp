#include "AppUtil.h"

#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(AppUtil, AppFolderIsTheExecutablesFolderWithSlash) {
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    std::string expected = std::filesystem::path(exe).parent_path().string() + "/";
    EXPECT_EQ(CAppUtil::GetAppFolder(), expected);
}

TEST(AppUtil, OverrideAnswersUntilCleared) {
    const std::string real = CAppUtil::GetAppFolder();
    CAppUtil::OverrideAppFolder("/tmp/station");
    EXPECT_EQ(CAppUtil::GetAppFolder(), "/tmp/station/");
    CAppUtil::OverrideAppFolder("");
    EXPECT_EQ(CAppUtil::GetAppFolder(), real);
}

TEST(AppUtil, CreateFolderPathMakesEveryMissingLevel) {
    CTempFolder folder;
    CAppUtil::CreateFolderPath(folder / "Prod/616405_001/");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Prod/616405_001"));
    CAppUtil::CreateFolderPath(folder / "Data");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Data"));
}

TEST(AppUtil, FolderContainsMatchesExactly) {
    CTempFolder folder;
    WriteFileText(folder / "eSkin.sdt", "x");
    EXPECT_TRUE(CAppUtil::FolderContains(folder.Path(), "eSkin.sdt"));
    EXPECT_TRUE(
        CAppUtil::FolderContains(folder.Path().substr(0, folder.Path().size() - 1), "eSkin.sdt"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder.Path(), "eskin.sdt"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder.Path(), "eSkin"));
    EXPECT_FALSE(CAppUtil::FolderContains(folder / "missing", "eSkin.sdt"));
    EXPECT_TRUE(CAppUtil::FolderContains("", "proc")); // the empty folder is the root
}

TEST(AppUtil, LocateFileSearchesFolderPartThenAppFolder) {
    CTempFolder app, other;
    CAppUtil::OverrideAppFolder(app.Path());
    WriteFileText(app / "eSkin.sdt", "app");
    WriteFileText(other / "eSkin.sdt", "other");

    EXPECT_EQ(CAppUtil::LocateFile(other / "eSkin.sdt"), other / "eSkin.sdt");
    EXPECT_EQ(CAppUtil::LocateFile("/nowhere/eSkin.sdt"), app / "eSkin.sdt");
    EXPECT_EQ(CAppUtil::LocateFile("eSkin.sdt"), app / "eSkin.sdt");
    EXPECT_EQ(CAppUtil::LocateFile("torvane-no-such-file.sdt"), "torvane-no-such-file.sdt");
    CAppUtil::OverrideAppFolder("");
}

} // namespace
