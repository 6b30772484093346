#include "ProfileFile.h"

#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::size_t bufferSize;
    std::string expected;
};

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, ReadsValueOrDefault) {
    CTempFolder folder;
    const ReadCase& c = GetParam();
    WriteFileText(folder / "setup.ini", c.content);
    EXPECT_EQ(ReadProfileString(folder / "setup.ini", c.section, c.key, "DEF", c.bufferSize),
              c.expected);
}

const std::string kLong60(60, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[A]\nKey=v1\n", "A", "Key", 50, "v1"},
        ReadCase{"SectionAndKeyIgnoreCase", "[CurrentProduct]\nNAME=p\n", "currentproduct", "Name",
                 50, "p"},
        ReadCase{"MissingSection", "[A]\nKey=v\n", "B", "Key", 50, "DEF"},
        ReadCase{"MissingKey", "[A]\nOther=v\n", "A", "Key", 50, "DEF"},
        ReadCase{"KeyOfAnotherSectionIgnored", "[A]\nX=1\n[B]\nKey=2\n", "A", "Key", 50, "DEF"},
        ReadCase{"LeadingBlanksTrimmed", "[A]\n  Key  =  v w \n", "A", "Key", 50, "v w "},
        ReadCase{"QuotesRemoved", "[A]\nKey=\"quoted\"\n", "A", "Key", 50, "quoted"},
        ReadCase{"EmptyValueIsNotDefault", "[A]\nKey=\n", "A", "Key", 50, ""},
        ReadCase{"CutTo49", "[A]\nKey=" + kLong60 + "\n", "A", "Key", 50, std::string(49, 'x')},
        ReadCase{"CutTo9", "[A]\nKey=1234567890123\n", "A", "Key", 10, "123456789"},
        ReadCase{"CutNeverSplitsACharacter", "[A]\nKey=左右左右\n", "A", "Key", 3, "左右"},
        ReadCase{"CrLfLines", "[A]\r\nKey=v\r\nNext=w\r\n", "A", "Key", 50, "v"},
        ReadCase{"DuplicateKeyFirstWins", "[A]\nKey=first\nKey=second\n", "A", "Key", 50, "first"},
        ReadCase{"LineWithoutEquals", "[A]\ngarbage line\nKey=v\n", "A", "Key", 50, "v"},
        ReadCase{"CommentNotAKey", "[A]\n;Key=c\nKey=v\n", "A", "Key", 50, "v"},
        ReadCase{"NulByteEndsValue", std::string("[A]\nKey=ab\0cd\n", 14), "A", "Key", 50, "ab"},
        ReadCase{"GbkValueConverted", "[BMPDisplay]\nMode=\xB5\xA5\xD3\xD2\n", "BMPDisplay", "Mode",
                 50, "单右"},
        ReadCase{"VeryLongLine", "[A]\nJunk=" + std::string(1 << 20, 'y') + "\nKey=v\n", "A", "Key",
                 50, "v"},
        ReadCase{"NoTrailingNewline", "[A]\nKey=v", "A", "Key", 50, "v"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, MissingFileGivesDefault) {
    CTempFolder folder;
    EXPECT_EQ(ReadProfileString(folder / "none.ini", "A", "Key", "616405_001"), "616405_001");
}

TEST(ProfileFile, BinaryFileReadsWithoutCrash) {
    CTempFolder folder;
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 131) & 0xFF);
    WriteFileText(folder / "bin.ini", bytes);
    EXPECT_EQ(ReadProfileString(folder / "bin.ini", "A", "Key", "d"), "d");
}

TEST(ProfileFile, WriteChangesOneKeyAndKeepsEveryOtherLine) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "; station settings\n[Magnify]\nView1=1\n\nView2=-2 \n[Other]\nx = y\n");
    ASSERT_TRUE(WriteProfileString(path, "magnify", "VIEW2", "5"));
    EXPECT_EQ(ReadFileText(path),
              "; station settings\n[Magnify]\nView1=1\n\nVIEW2=5\n[Other]\nx = y\n");
}

TEST(ProfileFile, WriteAddsKeyAtEndOfItsSection) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(WriteProfileString(path, "A", "z", "3"));
    EXPECT_EQ(ReadFileText(path), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST(ProfileFile, WriteAddsSectionAndKeepsCrLf) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\r\nx=1");
    ASSERT_TRUE(WriteProfileString(path, "B", "y", "2"));
    EXPECT_EQ(ReadFileText(path), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST(ProfileFile, WriteCreatesFileButNotFolder) {
    CTempFolder folder;
    ASSERT_TRUE(WriteProfileString(folder / "new.ini", "BMPDisplay", "Mode", "左右"));
    EXPECT_EQ(ReadFileText(folder / "new.ini"), "[BMPDisplay]\nMode=左右\n");
    EXPECT_FALSE(WriteProfileString(folder / "Data/setup.ini", "A", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Data"));
}

TEST(ProfileFile, WriteLeavesNoTemporaryFileAndKeepsMode) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n");
    chmod(path.c_str(), 0640);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteProfileString(path, "A", "x", std::to_string(i)));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ProfileFile, FailedWriteLeavesOldFileIntact) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into read-only folders";
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n");
    chmod(folder.Path().c_str(), 0500);
    EXPECT_FALSE(WriteProfileString(path, "A", "x", "2"));
    chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(ReadFileText(path), "[A]\nx=1\n");
}

} // namespace
