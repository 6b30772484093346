/*
 * Saves buffers to files and loads them back, with real files in a temporary folder, and compares
 * all pixels. The fixture makes one folder per test and a 40 x 30 colour buffer that already holds
 * a known frame, so a refused load can be checked twice: by its result and by the buffer still
 * equalling that frame. Bad input is made by damaging valid files or writing headers that claim
 * other sizes. The last test looks at the folder itself and at which leftover temporaries a save
 * removes.
 */
#include "ImageFixtures.h"
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace img;
using test::Pixels;
using test::PositionFrame;
namespace fs = std::filesystem;

namespace {

// The raw file sizes and the error text for the oversized TIFF rest on these two values; the text
// spells out "40 x 30" and must change with them.
constexpr int W = 40, H = 30;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any existing content. The stream is a temporary that closes at the end of the
// statement, so the bytes have left its buffer before a test loads the file.
void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test runs that go on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("imaging-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        buffer = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
        frame = PositionFrame(W, H);
        PutFrame(buffer, kPackedBgr, frame.data());
    }
    void TearDown() override {
        Release(buffer);
        fs::remove_all(dir);
    }
    fs::path dir;
    Id buffer = kNone;
    std::vector<std::uint8_t> frame;
};

} // namespace

TEST_F(Files, BmpSaveAndLoadGiveTheSamePixels) {
    ASSERT_TRUE(SaveFile(buffer, (dir / "a.bmp").string(), kFileBmp));
    Id copy = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "a.bmp").string(), copy));
    EXPECT_EQ(Pixels(copy), frame);
    Release(copy);
}

TEST_F(Files, OneBandBuffersRoundTripAndGreyFilesFillEveryBand) {
    Id grey = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    // The ramp rises by 6 per column, from 0 to 234 in column 39, so column 10 holds 60. After the
    // grey file is loaded into the colour buffer, each of that pixel's three bands must be 60.
    FillRamp(grey, 0, 0, W - 1, 39 * 6);
    ASSERT_TRUE(SaveFile(grey, (dir / "g.bmp").string(), kFileBmp));
    Id back = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "g.bmp").string(), back));
    EXPECT_EQ(Pixels(back), Pixels(grey));
    ASSERT_TRUE(LoadFile((dir / "g.bmp").string(), buffer));
    auto p = Pixels(buffer);
    EXPECT_EQ(p[10 * 3 + 0], 60);
    EXPECT_EQ(p[10 * 3 + 1], 60);
    EXPECT_EQ(p[10 * 3 + 2], 60);
    Release(grey);
    Release(back);
}

TEST_F(Files, TiffAndRawLoad) {
    // Wraps the frame without copying it. OpenCV takes three-channel pixels as blue, green, red,
    // the order the frame already has.
    cv::Mat m(H, W, CV_8UC3, frame.data());
    ASSERT_TRUE(cv::imwrite((dir / "t.tiff").string(), m));
    // The raw file is nothing but the 40 * 30 * 3 = 3600 pixel bytes, without a header; the size
    // has to come from the buffer.
    WriteBytes(dir / "r.raw", frame);
    Id other = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "t.tiff").string(), other));
    EXPECT_EQ(Pixels(other), frame);
    // Wipes the pixels of the TIFF load, which are the same ones, so the raw load cannot pass on
    // what was left there.
    Clear(other, 0);
    ASSERT_TRUE(LoadFile((dir / "r.raw").string(), other));
    EXPECT_EQ(Pixels(other), frame);
    Release(other);
}

TEST_F(Files, BadFilesAreRefusedAndLeaveTheBufferAsItWas) {
    cv::Mat m(H, W, CV_8UC3, frame.data());
    // Uses the first 15 rows of the frame: a valid picture of the wrong height.
    cv::Mat small(H / 2, W, CV_8UC3, frame.data());
    ASSERT_TRUE(cv::imwrite((dir / "good.bmp").string(), m));
    ASSERT_TRUE(cv::imwrite((dir / "good.tiff").string(), m));
    ASSERT_TRUE(cv::imwrite((dir / "small.bmp").string(), small));
    ASSERT_TRUE(cv::imwrite((dir / "small.tiff").string(), small));
    auto bmp = ReadBytes(dir / "good.bmp");
    auto tiff = ReadBytes(dir / "good.tiff");

    auto truncatedBmp = bmp;
    truncatedBmp.resize(bmp.size() / 2);
    auto hugeBmp = bmp; // header claims 100000 x 100000
    // Bytes 18 to 21 of a BMP hold the width and 22 to 25 the height, lowest byte first. 100000 is
    // 0x186A0, so both fields become A0 86 01 00.
    for (int i = 0; i < 4; ++i)
        hugeBmp[18 + i] = hugeBmp[22 + i] = std::uint8_t(100000 >> (8 * i));
    auto truncatedTiff = tiff;
    truncatedTiff.resize(tiff.size() / 3);
    auto garbledTiff = tiff;
    // Starts at byte 4, behind the byte order mark and the magic number, so the file still looks
    // like a TIFF and fails only further in.
    for (size_t i = 4; i < garbledTiff.size(); i += 3)
        garbledTiff[i] ^= 0xA5;
    // Twenty bytes end in the middle of the width field, so not even the size can be read.
    std::vector<std::uint8_t> headerOnly(bmp.begin(), bmp.begin() + 20);
    // One byte less than a full frame here and one more below: a raw file must match the buffer's
    // size exactly.
    std::vector<std::uint8_t> shortRaw(frame.begin(), frame.end() - 1);
    auto longRaw = frame;
    longRaw.push_back(0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"truncated.bmp", truncatedBmp},
                 {"huge.bmp", hugeBmp},
                 {"header.bmp", headerOnly},
                 {"empty.bmp", {}},
                 {"truncated.tiff", truncatedTiff},
                 {"garbled.tif", garbledTiff},
                 {"short.raw", shortRaw},
                 {"long.raw", longRaw},
                 {"text.png", {'h', 'e', 'l', 'l', 'o'}}};
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_FALSE(LoadFile((dir / c.name).string(), buffer)) << c.name;
        // Also the starting condition for the next case: as long as the buffer still equals the
        // frame, a change can be pinned on the file just tried.
        EXPECT_EQ(Pixels(buffer), frame) << c.name;
    }
    // The two small files are intact pictures and fail by size alone; the third name does not
    // exist.
    for (const char* name : {"small.bmp", "small.tiff", "missing.bmp"}) {
        EXPECT_FALSE(LoadFile((dir / name).string(), buffer)) << name;
        EXPECT_EQ(Pixels(buffer), frame) << name;
    }
    // A folder is a path that exists but is not a file to read.
    EXPECT_FALSE(LoadFile(dir.string(), buffer));
    EXPECT_EQ(Pixels(buffer), frame);
}

TEST_F(Files, SaveRefusesUnknownFormatsAndUnwritablePlaces) {
    EXPECT_FALSE(SaveFile(buffer, (dir / "x.bmp").string(), 5));
    EXPECT_FALSE(SaveFile(buffer, (dir / "no" / "such" / "x.bmp").string(), kFileBmp));
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    // Covers both refusals, the unknown format number 5 and the missing subfolder.
    EXPECT_TRUE(fs::is_empty(dir)); // no temporary left behind
}

TEST_F(Files, SavingOverAnExistingFileReplacesIt) {
    const std::string path = (dir / "a.bmp").string();
    // Three bytes that are no picture: if they survived the save, the load below would fail.
    WriteBytes(path, {1, 2, 3});
    ASSERT_TRUE(SaveFile(buffer, path, kFileBmp));
    Id copy = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile(path, copy));
    EXPECT_EQ(Pixels(copy), frame);
    Release(copy);
}

TEST_F(Files, TiffSizeIsCheckedFromTheHeaderBeforeDecoding) {
    // Values run in steps of 7 and wrap at 256: index 5 holds 35, and index 83, pixel (3, 2),
    // holds 581 - 512 = 69. Neighbours differ, so a shifted row or column would show.
    std::vector<std::uint8_t> grey(W * H);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = std::uint8_t(i * 7);
    for (bool big : {false, true}) { // both byte orders
        // Without this the second byte order could pass on the pixels the first one left.
        Clear(buffer, 0);
        WriteBytes(dir / "fits.tif", test::MakeTiff(W, H, grey, 1, big));
        ASSERT_TRUE(LoadFile((dir / "fits.tif").string(), buffer)) << LastError();
        const auto p = Pixels(buffer);
        // Looks at the green band of one pixel and the red band of another, since the grey value
        // has to reach more than the first band.
        EXPECT_EQ(p[3 * 5 + 1], grey[5]) << big;
        EXPECT_EQ(p[3 * (W * 2 + 3) + 2], grey[W * 2 + 3]) << big;
    }
    // Orientations 5 to 8 turn the picture: a 30 x 40 image fills the 40 x 30 buffer.
    WriteBytes(dir / "turned.tif", test::MakeTiff(H, W, grey, 6));
    EXPECT_TRUE(LoadFile((dir / "turned.tif").string(), buffer)) << LastError();
    // A header that claims 16384 x 16384 is refused by what it claims: no decoder runs, so no
    // memory is spent on the pixels (which this file does not even hold).
    WriteBytes(dir / "huge.tif", test::MakeTiff(16384, 16384, grey));
    // By now the buffer holds the turned picture and not the fixture's frame, so the comparison
    // needs its own snapshot.
    const auto before = Pixels(buffer);
    EXPECT_FALSE(LoadFile((dir / "huge.tif").string(), buffer));
    // The message names both sizes, which shows that the refusal came from comparing them and not
    // from a decoder that failed.
    EXPECT_NE(LastError().find("image is 16384 x 16384, the buffer 40 x 30"), std::string::npos)
        << LastError();
    EXPECT_EQ(Pixels(buffer), before);
}

TEST_F(Files, OnlyTheDecoderOfTheFormatThatNameAndFirstBytesAgreeOnRuns) {
    cv::Mat m(H, W, CV_8UC3, frame.data());
    std::vector<std::uint8_t> png, bmp, tiff;
    ASSERT_TRUE(cv::imencode(".png", m, png));
    ASSERT_TRUE(cv::imencode(".bmp", m, bmp));
    ASSERT_TRUE(cv::imencode(".tiff", m, tiff));
    // The pictures are all intact and of the right size, so only the mismatch can refuse them. A
    // PNG is refused even without an extension, and "png.TIF" shows that capital letters do not
    // get round the check.
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    } cases[] = {{"png.tif", png}, {"bmp.tiff", bmp},         {"tiff.bmp", tiff}, {"png.bmp", png},
                 {"png.dib", png}, {"png-no-extension", png}, {"png.TIF", png}};
    Id other = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_FALSE(LoadFile((dir / c.name).string(), other)) << c.name;
        // Nothing has been loaded into this buffer yet, so it must still hold the zeros it was
        // created with.
        EXPECT_EQ(Pixels(other), std::vector<std::uint8_t>(W * H * 3, 0)) << c.name;
    }
    // The first bytes decide when the name does not name a format.
    WriteBytes(dir / "tiff-no-extension", tiff);
    EXPECT_TRUE(LoadFile((dir / "tiff-no-extension").string(), other));
    EXPECT_EQ(Pixels(other), frame);
    Release(other);
}

TEST_F(Files, ReadingAFifoIsRefusedAtOnce) {
    // The name ends in .bmp, so the refusal has to come from the kind of file and not from its
    // extension.
    const fs::path fifo = dir / "fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadFile(fifo.string(), buffer)); // would wait for a writer for ever
    EXPECT_EQ(Pixels(buffer), frame);
}

// Temporaries that killed writes left behind go on the next write into their folder: only ours
// (name, owner, plain file) and only stale ones (old and not locked by a live writer).
TEST_F(Files, AWriteRemovesTheStaleTemporariesOfInterruptedWrites) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // Writes a small file and, if aged, sets its time back five minutes. The order matters, as
    // writing afterwards would make the file new again.
    auto make = [&](const char* name, bool aged) {
        WriteBytes(dir / name, {1, 2, 3});
        if (aged)
            fs::last_write_time(dir / name, old);
    };
    // This file and the next are the two that must go. Their names differ from x.bmp, the file
    // saved below, so the clean-up covers the folder and not just leftovers of the same target.
    make("a.bmp.partAbC123", true);
    make("HdPat.mod.partxyz789", true);
    make("b.bmp.partFresh1", false); // a writer may be at work
    make("c.bmp.partLocked", true);  // a live writer holds it
    make("notes.part", true);        // not our naming
    make("d.bmp.part12345", true);   // five characters: not our naming
    make("e.bmp.part12-456", true);  // not letters and digits
    make("f.bmp.partStrngr", true);  // another user's
    ASSERT_EQ(::mkfifo((dir / "g.bmp.partFifo12").c_str(), 0600), 0);
    fs::create_directory(dir / "h.bmp.partDir123");
    // Giving a file away normally needs root rights. Where that fails the file stays ours, old and
    // unlocked, and is expected to be removed like the first two.
    const bool stranger = ::chown((dir / "f.bmp.partStrngr").c_str(), 65534, 65534) == 0;
    // A flock lock belongs to the opened file, not to the process, so it also holds against a
    // second open within this same process. It must stay open until the save is done.
    const int locked = ::open((dir / "c.bmp.partLocked").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    ASSERT_TRUE(SaveFile(buffer, (dir / "x.bmp").string(), kFileBmp));
    ::close(locked);

    // A set, because a folder is listed in no fixed order.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected = {
        "x.bmp",           "b.bmp.partFresh1", "c.bmp.partLocked", "notes.part",
        "d.bmp.part12345", "e.bmp.part12-456", "g.bmp.partFifo12", "h.bmp.partDir123"};
    // Only a file that really changed its owner may survive.
    if (stranger)
        expected.insert("f.bmp.partStrngr");
    EXPECT_EQ(left, expected);
}
