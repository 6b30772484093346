// Why a file cannot be written, on real full and read-only file systems.
#include "WriteProblem.h"

#include "SmallFileSystem.h"
#include "TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(WriteProblem, FullReadOnlyAndWritableFileSystemsAreTold) {
    CTempFolder folder;
    // One mebibyte is small enough to be filled quickly.
    CSmallFileSystem fs(folder / "small", 1024 * 1024);
    if (!fs.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root in a mount namespace of its own";
    const std::string file = folder / "small/Data/setup.ini";
    EXPECT_EQ(WriteProblem(file), 0); // Data/ is missing: the folder above it decides
    WriteFileText(file, "[x]\n");
    EXPECT_EQ(WriteProblem(file), 0);
    fs.Fill();
    // The file exists and was written a moment ago, so the missing space alone is the reason. The
    // result is an errno value, with 0 for no problem.
    EXPECT_EQ(WriteProblem(file), ENOSPC);
    EXPECT_EQ(PathWithWriteProblem(QString::fromStdString(file)),
              QString::fromStdString(file) + ": disk full");
    // Frees the space first, so that the next answers come from the read-only mount and not from a
    // full one.
    std::filesystem::remove(folder / "small/filler");
    ASSERT_TRUE(fs.MakeReadOnly());
    EXPECT_EQ(WriteProblem(file), EROFS);
    // This file does not exist, so the answer has to come from its folder.
    EXPECT_EQ(WriteProblem(folder / "small/new.ini"), EROFS);
    ASSERT_TRUE(fs.MakeReadOnly(false));
    EXPECT_EQ(PathWithWriteProblem(QString::fromStdString(file)), QString::fromStdString(file));
}

TEST(WriteProblem, AFolderOfAnotherUserIsPermissionDenied) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write everywhere";
    CTempFolder folder;
    std::filesystem::create_directories(folder / "locked");
    // Read and search rights without write: the folder can be entered, but no file can be created
    // in it.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    EXPECT_EQ(WriteProblem(folder / "locked/setup.ini"), EACCES);
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

} // namespace
