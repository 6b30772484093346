/*
 * Tests reading and writing of INI settings, by reading values back and by comparing the whole
 * file byte for byte. Two tables run one read or one write per file layout, and the single tests
 * cover refused input, failing writes, concurrent writers and leftovers of killed ones. Writers go
 * through a temporary file and a lock file in the same folder, so many tests also list the folder
 * to show that nothing else stays behind. Whatever would spoil the test process, such as a file
 * size limit or another user id, happens in a forked child. Each test works in a temporary folder
 * of its own.
 */
#include "ProfileFile.h"

#include "../support/ForkedChild.h"
#include "../support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <tuple>
#include <vector>

namespace {

// A user the tests may run parts of themselves as (nobody).
constexpr uid_t kOtherUser = 65534;

// The files of a folder, sorted, without the writers' lock file.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // The lock file stays in the folder after a write, so it does not count as a leftover.
        if (name != kFolderWriteLockName)
            names.push_back(name);
    }
    // The directory iterator gives no fixed order, and callers compare the result with a sorted
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Sections match without regard to case, so "a" and "A" name the same one.
bool EqualsIgnoringCase(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// One file content and one lookup in it. The default is "DEF" in each case, so an expected "DEF"
// means not found, while an expected empty string means found but empty.
struct ReadCase {
    const char* name;
    // A std::string rather than a char pointer, because one case holds a zero byte in the middle.
    std::string content;
    const char* section;
    const char* key;
    // Counts characters and includes the end mark, so n leaves room for n - 1 of them: 10 cuts
    // "1234567890123" to "123456789", and 3 keeps two Chinese characters although they take six
    // bytes in UTF-8.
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

// Some expectations are easy to misread. Blanks around the key and before the value go, but those
// after the value stay, so "  Key  =  v w " gives "v w ". The zero byte case passes its length of
// 14, since the constructor would otherwise stop at the zero. In the GBK case the bytes are not
// valid UTF-8 and come back converted. In the last case [a] is a second copy of [A]; only the
// first copy is searched, and Key is not in it.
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
        ReadCase{"NoTrailingNewline", "[A]\nKey=v", "A", "Key", 50, "v"},
        ReadCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[A]\nKey=v\n", "A", "Key", 50,
                 "v"},
        ReadCase{"CrOnlyLines", "[A]\rX=1\rKey=v\r[B]\rKey=w\r", "A", "Key", 50, "v"},
        ReadCase{"MixedLineEnds", "[A]\r\nX=1\rKey=v\n", "A", "Key", 50, "v"},
        ReadCase{"OnlyTheFirstCopyOfARepeatedSectionCounts", "[A]\nX=1\n[B]\n[a]\nKey=v\n", "A",
                 "Key", 50, "DEF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, MissingFileGivesDefault) {
    CTempFolder folder;
    // No size is passed, so the function's own default applies, and the ten characters must come
    // back whole.
    EXPECT_EQ(ReadProfileString(folder / "none.ini", "A", "Key", "616405_001"), "616405_001");
}

TEST(ProfileFile, BinaryFileReadsWithoutCrash) {
    CTempFolder folder;
    std::string bytes;
    // 131 is odd, so the product runs through all 256 byte values every 256 steps, zero bytes and
    // line ends included. Neighbouring bytes differ by 131 modulo 256, so the text "[A]" cannot
    // turn up by chance and the default is the right answer on every run.
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 131) & 0xFF);
    WriteFileText(folder / "bin.ini", bytes);
    EXPECT_EQ(ReadProfileString(folder / "bin.ini", "A", "Key", "d"), "d");
}

TEST(ProfileFile, WriteChangesOneKeyAndKeepsEveryOtherLine) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "; station settings\n[Magnify]\nView1=1\n\nView2=-2 \n[Other]\nx = y\n");
    // Section and key are found without regard to case, but the line is rewritten with the
    // caller's spelling. View2=-2 with its trailing blank becomes VIEW2=5, while the comment, the
    // empty line and the blanks in "x = y" stay.
    ASSERT_TRUE(WriteProfileString(path, "magnify", "VIEW2", "5"));
    EXPECT_EQ(ReadFileText(path),
              "; station settings\n[Magnify]\nView1=1\n\nVIEW2=5\n[Other]\nx = y\n");
}

TEST(ProfileFile, WriteAddsKeyAtEndOfItsSection) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n\n[B]\ny=2\n");
    // The new key goes after the last line with text in [A], so the empty line still separates it
    // from [B].
    ASSERT_TRUE(WriteProfileString(path, "A", "z", "3"));
    EXPECT_EQ(ReadFileText(path), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST(ProfileFile, WriteAddsSectionAndKeepsCrLf) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    // The last line has no line end. It must get one before the new header, or the file would read
    // "x=1[B]", and the CR LF used so far must be used for the added lines too.
    WriteFileText(path, "[A]\r\nx=1");
    ASSERT_TRUE(WriteProfileString(path, "B", "y", "2"));
    EXPECT_EQ(ReadFileText(path), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST(ProfileFile, WriteCreatesFileButNotFolder) {
    CTempFolder folder;
    ASSERT_TRUE(WriteProfileString(folder / "new.ini", "BMPDisplay", "Mode", "左右"));
    EXPECT_EQ(ReadFileText(folder / "new.ini"), "[BMPDisplay]\nMode=左右\n");
    // A missing folder makes the write fail; creating it would hide a wrong path.
    EXPECT_FALSE(WriteProfileString(folder / "Data/setup.ini", "A", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Data"));
}

TEST(ProfileFile, WriteLeavesNoTemporaryFileAndKeepsMode) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n");
    // The write replaces the file by a new one, which would bring its own mode unless the old mode
    // is carried over.
    chmod(path.c_str(), 0640);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteProfileString(path, "A", "x", std::to_string(i)));
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"setup.ini"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Settings are found from the application folder; a relative path would mean the current one.
TEST(ProfileFile, RelativePathsAreRefused) {
    CTempFolder current;
    WriteFileText(current / "setup.ini", "[A]\nx=1\n");
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    // The file exists in the current folder and holds x=1, so "DEF" shows a refusal, not a missing
    // file. These checks are EXPECT and not ASSERT so that a failure still reaches the chdir back;
    // later tests share the current folder.
    EXPECT_EQ(ReadProfileString("setup.ini", "A", "x", "DEF"), "DEF");
    EXPECT_FALSE(WriteProfileString("setup.ini", "A", "x", "2"));
    EXPECT_FALSE(WriteProfileString("Data/setup.ini", "A", "x", "2"));
    EXPECT_FALSE(WriteFileAtomically("other.ini", "[A]\n"));
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(FilesIn(current.Path()), std::vector<std::string>{"setup.ini"});
    EXPECT_EQ(ReadFileText(current / "setup.ini"), "[A]\nx=1\n");
}

// The file size limit makes the temporary file's write fail part-way, for root too.
TEST(ProfileFile, FailedWriteLeavesOldFileIntact) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n");
    // Limits last as long as the process, and without privileges a lowered hard limit cannot be
    // raised again, so a child takes them on.
    int result = RunInChild([&] {
        // By default the signal for an exceeded size limit ends the process. Ignored, it lets the
        // write call fail with an error that the code under test has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // The new content "[A]\nx=2\n" has 8 bytes, so a limit of 4 breaks it off half-way.
        rlimit limit{4, 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return kChildSetupFailed;
        return WriteProfileString(path, "A", "x", "2") ? 1 : 0;
    });
    ASSERT_NE(result, kChildSetupFailed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileText(path), "[A]\nx=1\n");
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"setup.ini"});
}

// Reads that fail (here: no read permission) must never turn into "the file is empty".
TEST(ProfileFile, FileThatCannotBeReadIsNeverReplaced) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    const std::string content = "[A]\nx=1\n[B]\ny=2\n";
    WriteFileText(path, content);
    // Write permission stays, so only reading fails. A writer that took the failure for an empty
    // file could go on and lose [B] and x.
    chmod(path.c_str(), 0200);
    auto writeAndRead = [&] {
        bool written = WriteProfileString(path, "A", "z", "3");
        bool readDefault = ReadProfileString(path, "A", "x", "DEF") == "DEF";
        // Two faults share one exit status: bit 1 for an accepted write, bit 2 for a value that
        // was read, 3 for both.
        return (written ? 1 : 0) | (readDefault ? 0 : 2);
    };
    int result;
    if (geteuid() == 0) { // root reads anything: run the writer as another user
        // The folder changes owner too, because the writer creates its temporary file there.
        // Otherwise the write would fail for want of access to the folder, and the test would
        // prove nothing about reading.
        chown(folder.Path().c_str(), kOtherUser, kOtherUser);
        chown(path.c_str(), kOtherUser, kOtherUser);
        result = RunAsUser(kOtherUser, writeAndRead);
    } else {
        result = RunInChild(writeAndRead);
    }
    ASSERT_NE(result, kChildSetupFailed);
    EXPECT_EQ(result, 0) << "1: the write was accepted, 2: a value was read";
    // The test itself must be able to read the file again for the comparison.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadFileText(path), content);
}

TEST(ProfileFile, ByteOrderMarkIsKeptAndItsFirstSectionUpdated) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "\xEF\xBB\xBF[A]\nx=1\n");
    ASSERT_TRUE(WriteProfileString(path, "A", "x", "2"));
    // The second write finds the mark still in front of [A]. If the mark were taken as part of the
    // header, the section would not be found and a second [A] would be added.
    ASSERT_TRUE(WriteProfileString(path, "A", "y", "3"));
    EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBF[A]\nx=2\ny=3\n");

    // A file with nothing but the mark counts as empty: the header follows the mark directly, with
    // no line end between them.
    WriteFileText(path, "\xEF\xBB\xBF");
    ASSERT_TRUE(WriteProfileString(path, "A", "x", "1"));
    EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBF[A]\nx=1\n");
}

// Files whose layout once made a write and the next read disagree: the written value must
// read back, every other value must stay as it was, and the file must come out as shown.
struct WriteCase {
    // The name becomes part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    // The whole file after the write, line ends included.
    std::string after;
};

class ProfileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteTest, WrittenValueReadsBackAndOthersStay) {
    CTempFolder folder;
    const WriteCase& c = GetParam();
    const std::string path = folder / "setup.ini";
    WriteFileText(path, c.before);
    // A neighbouring key from each section. Their values are read before the write, so a key that
    // is missing, or that the reader cannot see, counts as "DEF" and must still do so afterwards.
    const std::pair<const char*, const char*> others[] = {{"A", "x"}, {"B", "y"}};
    std::vector<std::string> othersBefore;
    for (auto [section, key] : others)
        othersBefore.push_back(ReadProfileString(path, section, key, "DEF"));

    ASSERT_TRUE(WriteProfileString(path, c.section, c.key, "new"));
    EXPECT_EQ(ReadProfileString(path, c.section, c.key, "DEF"), "new");
    for (std::size_t i = 0; i < std::size(others); ++i) {
        // The key being written is expected to change, so it is not compared: a case that writes
        // B.y skips the pair B and y and still checks A.x.
        if (EqualsIgnoringCase(others[i].first, c.section) &&
            others[i].second == std::string(c.key))
            continue;
        EXPECT_EQ(ReadProfileString(path, others[i].first, others[i].second, "DEF"),
                  othersBefore[i])
            << others[i].first << "." << others[i].second;
    }
    // Reading back alone would miss lines that were added twice or line ends that changed, so the
    // bytes are compared as well.
    EXPECT_EQ(ReadFileText(path), c.after);
}

// Added lines follow the line ends of the file. With CR only, "k=new" ends in CR, and the last
// line "y=2" stays without an end because nothing is added after it. In a CR LF file a lone CR at
// the very end is completed to CR LF before anything follows. With a repeated section the key is
// written to the first copy even if only the second one has it, since a read looks no further than
// the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"CrOnlyFileChangedInPlace", "[A]\rx=1\rk=old\r[B]\ry=2\r", "A", "k",
                  "[A]\rx=1\rk=new\r[B]\ry=2\r"},
        WriteCase{"CrOnlyFileGetsCrOnlyLines", "[A]\rx=1\r[B]\ry=2", "A", "k",
                  "[A]\rx=1\rk=new\r[B]\ry=2"},
        WriteCase{"LoneCrAtEndOfCrLfFile", "[A]\r\nx=1\r", "A", "k", "[A]\r\nx=1\r\nk=new\r\n"},
        WriteCase{"LoneCrAtEndBeforeNewSection", "[A]\r\nx=1\r", "B", "y",
                  "[A]\r\nx=1\r\n[B]\r\ny=new\r\n"},
        WriteCase{"RepeatedSectionKeyOnlyInSecondCopy", "[A]\nx=1\n[B]\ny=2\n[a]\nk=old\n", "A",
                  "k", "[A]\nx=1\nk=new\n[B]\ny=2\n[a]\nk=old\n"},
        WriteCase{"RepeatedSectionKeyInFirstCopy", "[A]\nk=old\n[a]\nk=second\n", "a", "k",
                  "[A]\nk=new\n[a]\nk=second\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that would add lines to the file or could never be found again are refused.
TEST(ProfileFile, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    const std::string content = "[A]\nx=1\n";
    WriteFileText(path, content);
    // Line breaks would start new lines, and "1\n[B]\ny=2" would even add a section. Blanks at
    // either end of a name are trimmed on reading, so such a name could not be found again. A key
    // with '=' would be split at the wrong place, ';' would make it a comment and '[' a header. A
    // zero byte would cut the value. That string is written in two pieces, because "\012" in one
    // piece would be a single octal escape, and its length of 3 keeps the zero inside.
    const std::tuple<std::string, std::string, std::string> cases[] = {{"A\n[B", "k", "v"},
                                                                       {"A]", "k", "v"},
                                                                       {" A", "k", "v"},
                                                                       {"A ", "k", "v"},
                                                                       {"", "k", "v"},
                                                                       {"A", "k=v", "v"},
                                                                       {"A", "k\r", "v"},
                                                                       {"A", "\nk", "v"},
                                                                       {"A", " x", "v"},
                                                                       {"A", "x\t", "v"},
                                                                       {"A", ";x", "v"},
                                                                       {"A", "[B]", "v"},
                                                                       {"A", "", "v"},
                                                                       {"A", "x", "1\n[B]\ny=2"},
                                                                       {"A", "x", "1\r"},
                                                                       {"A", "x",
                                                                        std::string("1\0"
                                                                                    "2",
                                                                                    3)}};
    for (const auto& [section, key, value] : cases) {
        EXPECT_FALSE(WriteProfileString(path, section, key, value))
            << '"' << section << "\" \"" << key << "\" \"" << value << '"';
    }
    // A refusal must come before the file is touched.
    EXPECT_EQ(ReadFileText(path), content);
}

// Two processes with two threads each, every thread writing keys of its own.
TEST(ProfileFile, ConcurrentWritersKeepEveryKey) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    constexpr int kKeysPerThread = 100;
    // Runs two writers at once, one in a new thread and one in the calling thread, and returns how
    // many writes failed in both.
    auto writeKeys = [&](const std::string& prefix) {
        auto run = [&](const std::string& tag) {
            int failed = 0;
            for (int i = 0; i < kKeysPerThread; ++i)
                failed += !WriteProfileString(path, "Keys", tag + std::to_string(i), tag);
            return failed;
        };
        // The future must be kept: a discarded one would wait in its destructor, and the two
        // writers would run one after the other.
        auto other = std::async(std::launch::async, run, prefix + "b");
        int failed = run(prefix + "a");
        return failed + other.get();
    };
    // The fork comes before either process starts its second thread, so the child does not inherit
    // a lock held by a thread it lacks.
    pid_t child = fork();
    // The child leaves through _exit so that it does not carry on with the tests. An exit status
    // holds only 0 to 255, hence the cap on the number of failures.
    if (child == 0)
        _exit(std::min(writeKeys("child"), 100));
    ASSERT_GT(child, 0);
    EXPECT_EQ(writeKeys("parent"), 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Every write rewrites the whole file. Two writers starting from the same old content would
    // lose one of the keys, so all 400 are looked up. A key with a wrong value counts as missing
    // too.
    int missing = 0;
    for (const char* tag : {"parenta", "parentb", "childa", "childb"})
        for (int i = 0; i < kKeysPerThread; ++i)
            missing += ReadProfileString(path, "Keys", tag + std::to_string(i), "") != tag;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"setup.ini"});
}

// Temporary files of writers that died are removed by the next write into their folder;
// files that only look similar are left alone.
TEST(ProfileFile, TemporariesOfDeadWritersAreRemovedOnTheNextWrite) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    WriteFileText(path, "[A]\nx=1\n");
    // Older builds wrote "<name>.XXXXXX" without the lock: theirs go once a minute old.
    const char* stale[] = {"setup.ini.tmp-Ab12Cd", "BMP.ini.tmp-Zz99Yy", "setup.ini.Qw12Er"};
    // Near misses: "backup", "bitmap" and "123456" have six characters too, but only small letters
    // or only digits, and "tmp-1" is too short.
    const char* kept[] = {"notes.bitmap", "setup.ini.backup", "setup.ini.123456", "setup.ini.tmp-1",
                          "BMP.ini"};
    const char* youngOfOlderBuild = "setup.ini.Qw12Es"; // its writer may still be at work
    // Two minutes, well past the limit of one. The kept files get the same age, so it must be
    // their names that save them.
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const char* name : stale) {
        WriteFileText(folder / name, "[A]\n");
        utimes((folder / name).c_str(), old);
    }
    for (const char* name : kept) {
        WriteFileText(folder / name, "keep");
        utimes((folder / name).c_str(), old);
    }
    // Written just now and left with its present time, so only its age sets it apart from the
    // stale file of the same form.
    WriteFileText(folder / youngOfOlderBuild, "[A]\n");

    ASSERT_TRUE(WriteProfileString(path, "A", "x", "2"));
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back(youngOfOlderBuild);
    expected.push_back("setup.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(folder.Path()), expected);
}

// A writer killed over and over at random points of its work.
TEST(ProfileFile, KilledWritersLeaveNoTemporariesAfterTheNextWrite) {
    CTempFolder folder;
    const std::string path = folder / "setup.ini";
    ASSERT_TRUE(WriteProfileString(path, "A", "x", "0"));
    // Each round leaves whatever the killed writer had in hand, and the writer of the next round
    // starts from there.
    for (int round = 0; round < 40; ++round) {
        pid_t writer = fork();
        if (writer == 0) {
            // The loop has no end of its own; only the signal stops it.
            for (int i = 0;; ++i)
                WriteProfileString(path, "A", "x", std::to_string(i));
        }
        ASSERT_GT(writer, 0);
        // The delays run from 200 to 3199 microseconds and are the same on each run: round 0 waits
        // 200, round 1 waits 597, round 8 waits 376.
        usleep(static_cast<useconds_t>(200 + (round * 397) % 3000));
        kill(writer, SIGKILL);
        // Once the wait returns the writer is gone and the kernel has dropped its lock, so the
        // next writer is not held up.
        waitpid(writer, nullptr, 0);
    }
    ASSERT_TRUE(WriteProfileString(path, "A", "x", "last"));
    EXPECT_EQ(ReadProfileString(path, "A", "x", "DEF"), "last");
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"setup.ini"});
}

} // namespace
