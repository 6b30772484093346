/*
 * Moves pixel blocks into buffers, mirrors, clears and reads them back, and compares the bytes
 * with a frame whose pixels encode their own position. The fixture supplies two colour buffers of
 * equal size and that frame; a test fills one buffer, transforms it and looks up single pixels.
 * Two byte orders meet here: block reads give blue, green, red, while ReadLine and band numbers
 * start with red, so the same colour sits at opposite ends.
 */
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

using namespace img;
using test::Pixels;
using test::PositionFrame;

namespace {

// The sides differ, so mixed-up axes show. The largest byte in the frame is 63 + 47 = 110, so no
// position wraps at 256.
constexpr int W = 64, H = 48;

class Transfer : public ::testing::Test {
protected:
    void SetUp() override {
        colour = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
        other = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
        frame = PositionFrame(W, H);
    }
    void TearDown() override {
        Release(colour);
        Release(other);
    }
    // Valid only for packed three-byte pixels in rows of W, as Pixels(colour) returns them. For x
    // 3, y 4 the offset is (4 * 64 + 3) * 3 = 777.
    const std::uint8_t* At(const std::vector<std::uint8_t>& p, int x, int y) {
        return &p[size_t((y * W + x) * 3)];
    }
    Id colour = kNone, other = kNone;
    std::vector<std::uint8_t> frame;
};

} // namespace

TEST_F(Transfer, PutTopFirstCopiesTheFrameAsItIs) {
    ASSERT_TRUE(PutFrame(colour, kPackedBgr, frame.data()));
    EXPECT_EQ(Pixels(colour), frame);
}

TEST_F(Transfer, PutBottomFirstTurnsTheRowsOver) {
    ASSERT_TRUE(PutFrame(colour, kPackedBgrBottomUp, frame.data()));
    auto p = Pixels(colour);
    // Row 0 must hold the frame's row 47, and row 47 its row 0.
    for (int y : {0, 1, H / 2, H - 1})
        for (int x : {0, 5, W - 1})
            EXPECT_EQ(0, std::memcmp(At(p, x, y), At(frame, x, H - 1 - y), 3)) << x << "," << y;
}

TEST_F(Transfer, PutOfRgbSwapsRedAndBlue) {
    const std::uint8_t rgb[3] = {0x11, 0x22, 0x33};
    Id table = NewBuffer(kDefault, 3, 256, 1, 8, kAttrTable);
    // A span of one entry makes PutFrame take exactly the three bytes of rgb. Reading the whole
    // table at entry 7 also proves that the span writes through to its parent.
    Id entry = NewSpan(table, 7, 1);
    ASSERT_TRUE(PutFrame(entry, kPackedRgb, rgb));
    unsigned char read[3];
    ASSERT_EQ(ReadLine(table, 7, 0, 7, 0, read, 3), 1);
    EXPECT_EQ(read[0], 0x11); // red first
    EXPECT_EQ(read[1], 0x22);
    EXPECT_EQ(read[2], 0x33);
    Release(table);
}

// The frame ends right at an inaccessible page: reading one byte more would crash.
TEST_F(Transfer, PutReadsExactlyTheBufferSizeAndNoMore) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = 640 * 480 * 3;
    // Rounds up to whole pages. The 921600 bytes fill 225 pages of 4096 exactly; with pages of
    // 65536 the result is 15 pages, or 983040 bytes.
    const size_t span = (bytes + page - 1) / page * page;
    auto* base = static_cast<std::uint8_t*>(
        mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(mprotect(base + span, page, PROT_NONE), 0);
    // The slack of the rounding goes in front of the data, so that its last byte touches the
    // protected page whatever the page size.
    std::uint8_t* data = base + span - bytes;
    std::memset(data, 0x5A, bytes);
    Id big = NewBuffer(kDefault, 3, 640, 480, 8, kAttrImage);
    EXPECT_TRUE(PutFrame(big, kPackedBgr, data));
    EXPECT_TRUE(PutFrame(big, kPackedBgrBottomUp, data));
    EXPECT_TRUE(PutFrame(big, kPackedRgb, data));
    Release(big);
    munmap(base, span + page);
}

TEST_F(Transfer, PutIntoARegionFillsOnlyTheRegion) {
    // Covers x 10 to 13 and y 5 to 6. The checks below take the last pixel inside and the first
    // ones to the right and below, which still hold the 0 of a new buffer.
    Id region = NewRegion(colour, 10, 5, 4, 2);
    std::vector<std::uint8_t> block(4 * 2 * 3, 0xEE);
    ASSERT_TRUE(PutFrame(region, kPackedBgr, block.data()));
    auto p = Pixels(colour);
    EXPECT_EQ(At(p, 10, 5)[0], 0xEE);
    EXPECT_EQ(At(p, 13, 6)[2], 0xEE);
    EXPECT_EQ(At(p, 14, 5)[0], 0);
    EXPECT_EQ(At(p, 10, 7)[0], 0);
}

TEST_F(Transfer, BadPutsAreRefusedAndLeaveTheBuffer) {
    PutFrame(colour, kPackedBgr, frame.data());
    Id grey = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    // Sixteen bytes are more than the 2 * 2 * 3 = 12 of the larger put, so the position alone is
    // at fault.
    std::vector<std::uint8_t> block(16, 1);
    EXPECT_FALSE(PutFrame(colour, 0x12345, frame.data()));
    EXPECT_FALSE(PutFrame(colour, kPackedBgr, nullptr));
    EXPECT_FALSE(PutFrame(grey, kPackedBgr, frame.data()));
    EXPECT_FALSE(PutBlock(colour, W - 1, 0, 2, 2, block.data()));
    EXPECT_FALSE(PutBlock(colour, 0, -1, 1, 1, block.data()));
    // A refused call must not have written part of its data before it gave up.
    EXPECT_EQ(Pixels(colour), frame);
    Release(grey);
}

TEST_F(Transfer, MirrorLeftRightSwapsColumns) {
    PutFrame(colour, kPackedBgr, frame.data());
    ASSERT_TRUE(Mirror(colour, other, kMirrorLeftRight));
    auto p = Pixels(other);
    for (int y : {0, H - 1})
        for (int x : {0, 1, W / 2, W - 1})
            EXPECT_EQ(0, std::memcmp(At(p, x, y), At(frame, W - 1 - x, y), 3)) << x << "," << y;
}

TEST_F(Transfer, MirrorInPlaceEqualsMirrorIntoAnotherBuffer) {
    PutFrame(colour, kPackedBgr, frame.data());
    Mirror(colour, other, kMirrorLeftRight);
    // In place, a plain copy from left to right would overwrite columns it still has to read. The
    // result in the other buffer serves as the reference.
    ASSERT_TRUE(Mirror(colour, colour, kMirrorLeftRight));
    EXPECT_EQ(Pixels(colour), Pixels(other));
}

// The station's transfer with both flips: bottom-first put into staging, then mirror.
TEST_F(Transfer, BothFlipsTurnThePictureBy180Degrees) {
    // The put turns the rows over and the mirror turns the columns, so pixel 0,0 ends up with the
    // frame's pixel 63,47.
    ASSERT_TRUE(PutFrame(other, kPackedBgrBottomUp, frame.data()));
    ASSERT_TRUE(Mirror(other, colour, kMirrorLeftRight));
    auto p = Pixels(colour);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 9)
            ASSERT_EQ(0, std::memcmp(At(p, x, y), At(frame, W - 1 - x, H - 1 - y), 3))
                << x << "," << y;
}

TEST_F(Transfer, MirrorRefusesMismatchedBuffers) {
    Id small = NewBuffer(kDefault, 3, W / 2, H, 8, kAttrImage);
    Id grey = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    EXPECT_FALSE(Mirror(colour, small, kMirrorLeftRight));
    EXPECT_FALSE(Mirror(colour, grey, kMirrorLeftRight));
    EXPECT_FALSE(Mirror(colour, other, 7));
    Release(small);
    Release(grey);
}

TEST_F(Transfer, ReadLineGivesRedFirstAndSkipsPointsOutside) {
    PutFrame(colour, kPackedBgr, frame.data());
    unsigned char out[12] = {};
    ASSERT_EQ(ReadLine(colour, 10, 20, 11, 20, out, sizeof out), 2);
    EXPECT_EQ(out[0], 30); // red = x + y
    EXPECT_EQ(out[1], 20); // green = y
    EXPECT_EQ(out[2], 10); // blue = x
    // Byte 5 is the blue of the second point, x = 11, which shows that the points are packed three
    // bytes apart.
    EXPECT_EQ(out[5], 11);
    EXPECT_EQ(ReadLine(colour, -2, 0, 1, 0, out, sizeof out), 2); // x = 0 and 1 only
    EXPECT_EQ(ReadLine(colour, 0, 0, 20, 0, out, 6), 2);          // capacity bounds it
    EXPECT_EQ(ReadLine(colour, W, H, W + 3, H, out, sizeof out), 0);
}

TEST_F(Transfer, ABandChildReadsAndWritesOnlyItsBand) {
    PutFrame(colour, kPackedBgr, frame.data());
    // Band 0 is red, although red is byte 2 in the packed pixels read below.
    Id red = NewBandChild(colour, 0);
    unsigned char v = 0;
    ASSERT_EQ(ReadLine(red, 3, 4, 3, 4, &v, 1), 1);
    // Red is x + y, here 3 + 4.
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(Clear(red, 200));
    auto p = Pixels(colour);
    EXPECT_EQ(At(p, 3, 4)[2], 200); // red
    EXPECT_EQ(At(p, 3, 4)[1], 4);   // green kept
    EXPECT_EQ(At(p, 3, 4)[0], 3);   // blue kept
}

TEST_F(Transfer, ClearTakesRgbOnColourAndAGreyLevelOnOneBand) {
    ASSERT_TRUE(Clear(colour, 0x102030));
    auto p = Pixels(colour);
    EXPECT_EQ(At(p, 5, 5)[0], 0x30);
    EXPECT_EQ(At(p, 5, 5)[1], 0x20);
    EXPECT_EQ(At(p, 5, 5)[2], 0x10);
    Id grey = NewBuffer(kDefault, 1, 2, 2, 8, kAttrImage);
    // A level above the range is limited to 255; cutting it to eight bits would give 44.
    Clear(grey, 300);
    EXPECT_EQ(Pixels(grey)[0], 255);
    Release(grey);
}

TEST_F(Transfer, RampRunsLinearlyOverTheGivenEntries) {
    Id table = NewBuffer(kDefault, 3, 256, 1, 8, kAttrTable);
    // Blue 255 marks untouched entries, since the ramp itself reaches no more than 100.
    Clear(table, 0x0000FF);
    // Entry 10 gets 0 and entry 20 gets 100, so the levels rise by 10 per entry and entry 15 holds
    // 50. Both ends belong to the ramp.
    ASSERT_TRUE(FillRamp(table, 10, 0.0, 20, 100.0));
    unsigned char out[256 * 3];
    ASSERT_EQ(ReadLine(table, 0, 0, 255, 0, out, sizeof out), 256);
    EXPECT_EQ(out[9 * 3 + 2], 0xFF); // before the range: untouched (blue)
    EXPECT_EQ(out[10 * 3], 0);
    EXPECT_EQ(out[15 * 3 + 1], 50);
    EXPECT_EQ(out[20 * 3 + 2], 100);
    EXPECT_EQ(out[21 * 3 + 2], 0xFF);
    // The last entry of the table is 255, so an end of 256 is refused.
    EXPECT_FALSE(FillRamp(table, 0, 0, 256, 255));
    Release(table);
}

// Widths around the five-pixel steps of the fast path, and the station's 640.
TEST(MirrorWidths, EveryPixelLandsInItsMirroredColumn) {
    for (int width : {1, 2, 5, 6, 7, 10, 11, 12, 16, 63, 640, 641}) {
        const int height = 3;
        auto frame = PositionFrame(width, height);
        // Only the low byte of i * 37 counts. The pattern makes a mix-up of bytes within a pixel
        // visible as well as one of whole pixels.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = std::uint8_t(frame[i] ^ (i * 37)); // every byte differs from its neighbours
        Id source = NewBuffer(kDefault, 3, width, height, 8, kAttrImage);
        Id target = NewBuffer(kDefault, 3, width, height, 8, kAttrImage);
        PutFrame(source, kPackedBgr, frame.data());
        ASSERT_TRUE(Mirror(source, target, kMirrorLeftRight));
        auto p = Pixels(target);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(0, std::memcmp(&p[size_t((y * width + x) * 3)],
                                         &frame[size_t((y * width + width - 1 - x) * 3)], 3))
                    << "width " << width << " at " << x << "," << y;
        Release(source);
        Release(target);
    }
}
