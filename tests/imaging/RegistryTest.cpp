/*
 * Checks the lifetime rules of the identifiers that the imaging calls hand out. The tests allocate
 * systems, displays, buffers and children, release some of them, and then use an ordinary call
 * such as Clear as a probe: it succeeds on a living buffer and returns false on a dead or
 * unsuitable identifier. Releasing a parent takes its descendants along, while releasing a child
 * leaves the parent usable.
 */
#include "TestBuffers.h"

#include <gtest/gtest.h>

using namespace img;

TEST(Registry, UnknownAndFreedIdentifiersAreRefused) {
    Id buffer = NewBuffer(kDefault, 1, 4, 4, 8, kAttrImage);
    ASSERT_NE(buffer, kNone);
    ASSERT_TRUE(Release(buffer));
    long value = 0;
    EXPECT_FALSE(Clear(buffer, 1));
    EXPECT_FALSE(QueryBuffer(buffer, kBufBands, &value));
    EXPECT_FALSE(Release(buffer));
    EXPECT_FALSE(Clear(kNone, 1));
    // A number that was not handed out here is refused in the same way as a freed one.
    EXPECT_FALSE(Clear(123456, 1));
    EXPECT_FALSE(Release(kNone));
    EXPECT_FALSE(LastError().empty());
}

TEST(Registry, AnIdentifierOfAnotherKindIsRefused) {
    Id system = NewSystem();
    Id display = NewDisplay(system, kDefault, "default", kDefault);
    EXPECT_FALSE(Clear(display, 0));
    // A display stands where a system is expected, so the parent argument is checked for its kind
    // as well.
    EXPECT_EQ(NewBuffer(display, 1, 4, 4, 8, kAttrImage), kNone);
    EXPECT_FALSE(ZoomDisplay(system, 2, 2));
    Release(system);
}

TEST(Registry, FreeingAParentFreesItsChildren) {
    Id buffer = NewBuffer(kDefault, 3, 8, 8, 8, kAttrImage);
    Id band = NewBandChild(buffer, 0);
    Id region = NewRegion(buffer, 2, 2, 4, 4);
    // A grandchild: the release has to follow the chain from buffer to region to region, not just
    // the direct children.
    Id regionOfRegion = NewRegion(region, 1, 1, 2, 2);
    ASSERT_NE(regionOfRegion, kNone);
    ASSERT_TRUE(Release(buffer));
    EXPECT_FALSE(Clear(band, 0));
    EXPECT_FALSE(Clear(region, 0));
    EXPECT_FALSE(Clear(regionOfRegion, 0));
}

TEST(Registry, FreeingASystemFreesWhatWasAllocatedOnIt) {
    Id system = NewSystem();
    Id buffer = NewBuffer(system, 1, 4, 4, 8, kAttrImage);
    Id display = NewDisplay(system, kDefault, "default", kDefault);
    Id graphics = NewGraphics(system);
    // This one hangs on the default system, so it must outlive the release of the other system and
    // is freed by hand at the end.
    Id onDefault = NewBuffer(kDefault, 1, 4, 4, 8, kAttrImage);
    ASSERT_TRUE(Release(system));
    EXPECT_FALSE(Clear(buffer, 0));
    EXPECT_FALSE(ZoomDisplay(display, 1, 1));
    EXPECT_FALSE(SetDrawColor(graphics, 1));
    EXPECT_TRUE(Clear(onDefault, 0));
    Release(onDefault);
}

TEST(Registry, FreeingAChildFirstLeavesTheParentWhole) {
    Id buffer = NewBuffer(kDefault, 1, 4, 4, 8, kAttrImage);
    Id region = NewRegion(buffer, 0, 0, 2, 2);
    ASSERT_TRUE(Release(region));
    EXPECT_TRUE(Clear(buffer, 7));
    EXPECT_TRUE(Release(buffer));
}

TEST(Registry, BadAllocationsGiveNoIdentifier) {
    // In order: an unsupported band count, a zero width, a negative height, an unsupported depth
    // and a width of 1048576.
    struct Case {
        long bands, width, height, bits;
    } cases[] = {{2, 4, 4, 8}, {3, 0, 4, 8}, {3, 4, -1, 8}, {1, 4, 4, 16}, {3, 1 << 20, 4, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(NewBuffer(kDefault, c.bands, c.width, c.height, c.bits, kAttrImage), kNone)
            << c.bands << " " << c.width << "x" << c.height << " " << c.bits;
    Id buffer = NewBuffer(kDefault, 3, 10, 10, 8, kAttrImage);
    // One column too far: 5 + 6 = 11 in a buffer 10 wide. The span below fails by the same sum, 8
    // + 3 = 11.
    EXPECT_EQ(NewRegion(buffer, 5, 5, 6, 1), kNone);
    EXPECT_EQ(NewRegion(buffer, -1, 0, 2, 2), kNone);
    EXPECT_EQ(NewSpan(buffer, 8, 3), kNone);
    // Bands count from 0, so 2 is the last one of a colour buffer.
    EXPECT_EQ(NewBandChild(buffer, 3), kNone);
    Release(buffer);
}

TEST(Registry, BuffersAnswerTheirSizeAndBands) {
    Id buffer = NewBuffer(kDefault, 3, 640, 480, 8, kAttrImage);
    Id band = NewBandChild(buffer, 2);
    // Width and height differ, so an exchange of the two would show. A child of a colour buffer
    // must report its own single band, not the parent's three.
    long w = 0, h = 0, bands = 0, bandBands = 0;
    EXPECT_TRUE(QueryBuffer(buffer, kBufSizeX, &w));
    EXPECT_TRUE(QueryBuffer(buffer, kBufSizeY, &h));
    EXPECT_TRUE(QueryBuffer(buffer, kBufBands, &bands));
    EXPECT_TRUE(QueryBuffer(band, kBufBands, &bandBands));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(bands, 3);
    EXPECT_EQ(bandBands, 1);
    Release(buffer);
}
