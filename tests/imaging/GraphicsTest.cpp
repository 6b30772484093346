/*
 * Draws lines, rectangles, arcs and text into a buffer and checks the result by reading single
 * pixels or counting a value. The fixture gives each test an empty 100 x 100 one-band overlay and
 * a graphics context set to draw with 249, so untouched pixels read 0 and drawn ones 249. Tests
 * that draw several figures clear the overlay in between, because counts cover the whole buffer.
 * Refused calls are checked by their result and, in most cases, by the buffer staying empty.
 */
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace img;
using test::Pixels;

namespace {

constexpr int W = 100, H = 100;

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        overlay = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
        gc = NewGraphics(kDefault);
        SetDrawColor(gc, 249);
    }
    void TearDown() override {
        Release(overlay);
        Release(gc);
    }
    // Fetches all pixels again on each call, so it shows the latest drawing; loops over many
    // pixels take one copy first. The coordinates must lie inside the buffer, as nothing checks
    // them.
    int At(int x, int y) { return Pixels(overlay)[size_t(y * W + x)]; }
    // Counts over the whole buffer, so a test also notices pixels drawn where none belong.
    int Count(int value) {
        int n = 0;
        for (auto v : Pixels(overlay))
            n += v == value;
        return n;
    }
    Id overlay = kNone, gc = kNone;
};

} // namespace

TEST_F(Graphics, LineIncludesBothEnds) {
    ASSERT_TRUE(DrawLine(gc, overlay, 10, 20, 30, 20));
    EXPECT_EQ(At(10, 20), 249);
    EXPECT_EQ(At(30, 20), 249);
    EXPECT_EQ(At(31, 20), 0);
    // Both ends count: columns 10 to 30 are 21 pixels, not 20.
    EXPECT_EQ(Count(249), 21);
}

TEST_F(Graphics, RectanglesAreOutlinesBetweenCornersOrOfAGivenSize) {
    ASSERT_TRUE(DrawRect(gc, overlay, 10, 10, 20, 15));
    EXPECT_EQ(At(10, 10), 249);
    EXPECT_EQ(At(20, 15), 249);
    EXPECT_EQ(At(15, 12), 0);
    // Corners (10, 10) and (20, 15) span 11 columns and 6 rows: two full rows of 11, plus the 4
    // rows between them with 2 pixels each, make 30. A size of 11 x 6 must give the same outline.
    EXPECT_EQ(Count(249), 2 * 11 + 2 * 4);
    Clear(overlay, 0);
    ASSERT_TRUE(DrawRectSized(gc, overlay, 10, 10, 11, 6));
    EXPECT_EQ(Count(249), 2 * 11 + 2 * 4);
    EXPECT_EQ(At(20, 15), 249);
}

TEST_F(Graphics, ArcsTurnCounterClockwiseOnScreen) {
    // Probes at 45, 135, 225 and 315 degrees on a circle of radius 20 around (50, 50).
    struct Case {
        double from, to;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    } cases[] = {{0, 90, true, false, false, false},
                 {90, 180, false, true, false, false},
                 {270, 90, true, false, false, true}, // through 0 degrees
                 {200, 20, false, false, true, true},
                 {0, 360, true, true, true, true}};
    // Accepts a hit in the 3 x 3 pixels around the probe, because the true point is rounded: 20 *
    // cos 45 is about 14.14, the probes use 14.
    auto nearArc = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) == 249)
                    return true;
        return false;
    };
    for (const Case& c : cases) {
        Clear(overlay, 0);
        ASSERT_TRUE(DrawArc(gc, overlay, 50, 50, 20, 20, c.from, c.to));
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Screen rows grow downwards, so 45 degrees lies at 50 + 14 across and 50 - 14 down.
        EXPECT_EQ(nearArc(64, 36), c.upperRight);
        EXPECT_EQ(nearArc(36, 36), c.upperLeft);
        EXPECT_EQ(nearArc(36, 64), c.lowerLeft);
        EXPECT_EQ(nearArc(64, 64), c.lowerRight);
        EXPECT_EQ(At(50, 50), 0); // an arc, not a sector
    }
}

TEST_F(Graphics, FilledArcCoversItsSectorOnly) {
    ASSERT_TRUE(FillArc(gc, overlay, 50, 50, 20, 20, 0, 90));
    // This point is 8 right of the centre and 8 above it, about 11 away and well inside the radius
    // of 20. The next two are its mirror images in the lower left and upper left quarters.
    EXPECT_EQ(At(58, 42), 249);
    EXPECT_EQ(At(42, 58), 0);
    EXPECT_EQ(At(42, 42), 0);
}

TEST_F(Graphics, ColourBuffersTakeRgbValues) {
    Id colour = NewBuffer(kDefault, 3, 10, 10, 8, kAttrImage);
    // The drawing value has red in its highest byte, while the pixel bytes in memory start with
    // blue.
    SetDrawColor(gc, 0xFF8000);
    ASSERT_TRUE(DrawLine(gc, colour, 0, 0, 9, 0));
    auto p = Pixels(colour);
    EXPECT_EQ(p[0], 0x00); // B
    EXPECT_EQ(p[1], 0x80); // G
    EXPECT_EQ(p[2], 0xFF); // R
    Release(colour);
}

TEST_F(Graphics, FiguresAreClippedToTheBuffer) {
    EXPECT_TRUE(DrawLine(gc, overlay, -50, 50, 150, 50));
    // Of the columns -50 to 150 only the 100 inside the buffer are drawn; reaching past the edge
    // is no error.
    EXPECT_EQ(Count(249), W);
    EXPECT_TRUE(DrawArc(gc, overlay, 0, 0, 10, 10, 0, 360));
    EXPECT_TRUE(DrawText(gc, overlay, 95, 95, "clipped"));
}

TEST_F(Graphics, BadArgumentsAreRefusedWithoutDrawing) {
    EXPECT_FALSE(DrawArc(gc, overlay, 50, 50, -1, 5, 0, 90));
    // Unlike the line from -50 to 150, which is clipped, a coordinate of 2^30 is refused outright.
    EXPECT_FALSE(DrawLine(gc, overlay, 0, 0, 1L << 30, 0));
    EXPECT_FALSE(DrawRectSized(gc, overlay, 0, 0, 0, 5));
    EXPECT_FALSE(DrawLine(12345, overlay, 0, 0, 5, 5));
    EXPECT_FALSE(SetGraphicsOption(gc, 999, 0));
    EXPECT_EQ(Count(0), W * H);
}

TEST_F(Graphics, TextDrawsGlyphsInTheDrawingColourBelowAndRightOfItsPoint) {
    test::App();
    for (const char* text : {"R0", "\xE4\xB8\xAD\xE6\x96\x87"}) { // "中文"
        Clear(overlay, 0);
        ASSERT_TRUE(DrawText(gc, overlay, 20, 40, text));
        int inside = 0, outside = 0;
        auto p = Pixels(overlay);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (p[size_t(y * W + x)] == 249)
                    (x >= 20 && y >= 40 && y < 60 && x < 60 ? inside : outside)++;
        EXPECT_GT(inside, 10) << text;
        EXPECT_EQ(outside, 0) << text;
        // Pixels are either 0 or 249. On an overlay a blended value in between would be another
        // palette entry, not a softer edge.
        EXPECT_EQ(Count(0) + Count(249), W * H) << "no anti-aliased values";
    }
}

TEST_F(Graphics, OpaqueTextFillsItsBoxWithTheBackgroundColour) {
    test::App();
    SetGraphicsOption(gc, kGfxTextBackground, kGfxOpaque);
    SetGraphicsOption(gc, kGfxBackColor, 7);
    ASSERT_TRUE(DrawText(gc, overlay, 10, 10, "ab"));
    // The box starts exactly at the given point: (10, 10) takes the background value and (9, 9)
    // does not.
    EXPECT_EQ(At(10, 10), 7);
    EXPECT_EQ(At(9, 9), 0);
    SetGraphicsOption(gc, kGfxTextBackground, kGfxTransparent);
    Clear(overlay, 0);
    DrawText(gc, overlay, 10, 10, "ab");
    EXPECT_EQ(Count(7), 0);
}

// Angles of any size are taken modulo 360 (the library lock is held while drawing, so a slow
// normalisation would freeze every display); non-finite ones are refused.
TEST_F(Graphics, ArcAnglesOfAnySizeDrawTheirArcAndNonFiniteOnesAreRefused) {
    // Draws one arc on an empty overlay and returns the pixels. A refused call gives an empty
    // vector, which no drawn result can equal.
    auto arc = [&](double from, double to, bool filled) {
        Clear(overlay, 0);
        const bool drawn = filled ? FillArc(gc, overlay, 50, 50, 20, 20, from, to)
                                  : DrawArc(gc, overlay, 50, 50, 20, 20, from, to);
        return drawn ? Pixels(overlay) : std::vector<std::uint8_t>();
    };
    // Whole turns drop out: -360e6 + 30 becomes 30. A span of a full turn or more becomes the
    // whole circle, as from -1e300 to 1e300. Equal ends stay equal, so the expected angles for
    // 1e300 are computed with fmod.
    struct Case {
        double from, to;         // as given
        double sameFrom, sameTo; // an equal arc in small angles
    } cases[] = {
        {360.0 * 1e6, 90, 0, 90},
        {-360.0 * 1e6 + 30, -360.0 * 1e6 + 120, 30, 120},
        {90 + 360.0 * 4e12, 360.0 * 1e12, 90, 360},
        {1e300, 1e300, std::fmod(1e300, 360.0), std::fmod(1e300, 360.0)},
        {-1e300, 1e300, 0, 360},
        {0, 1e300, 0, 360},
    };
    for (const Case& c : cases) {
        for (bool filled : {false, true}) {
            SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
            const auto expected = arc(c.sameFrom, c.sameTo, filled);
            // Without this check two refused calls would compare as equal and the case would pass.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(arc(c.from, c.to, filled), expected);
        }
    }
    // The angle that froze painting: a start far above the end.
    EXPECT_FALSE(arc(1e300, 0, false).empty());
    EXPECT_FALSE(arc(1e300, 0, true).empty());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Puts a non-finite value in either place, so checking only one of the two angles would not be
    // enough.
    for (auto [from, to] : {std::pair{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {0.0, -inf}}) {
        Clear(overlay, 0);
        EXPECT_FALSE(DrawArc(gc, overlay, 50, 50, 20, 20, from, to));
        EXPECT_FALSE(FillArc(gc, overlay, 50, 50, 20, 20, from, to));
        EXPECT_EQ(Count(0), W * H);
    }
}
