// The regions of interest in "ROI.ini": defaults, limits, formats, bad values.
#include "RoiFile.h"
#include "ProfileFile.h"
#include "ShapeList.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class RoiFileTest : public ::testing::Test {
protected:
    // The edit state and the draw target are static in CShape and outlive a test, so each test
    // starts by resetting them.
    void SetUp() override {
        CShape::ResetEditState();
        CShape::SetDrawTarget(0, 0);
    }
    std::string Path() const { return m_folder / "ROI.ini"; }
    // The fallback text makes an absent key differ from one that is present but empty.
    std::string Value(int camera, const std::string& key) const {
        return ReadProfileString(Path(), "Cammera_" + std::to_string(camera), key, "<missing>");
    }
    CShapeList LoadedShapes() const {
        CShapeList list;
        LoadShapes(Path(), list);
        return list;
    }
    CTempFolder m_folder;
};

struct Geometry {
    double x, y, w, h;
};

// Compares the doubles exactly, which works because the expected values are whole numbers. The
// last argument names the shape in a failure message.
void ExpectGeometry(const CShape& shape, Geometry g, const char* what) {
    EXPECT_EQ(shape.m_dX, g.x) << what;
    EXPECT_EQ(shape.m_dY, g.y) << what;
    EXPECT_EQ(shape.m_dW, g.w) << what;
    EXPECT_EQ(shape.m_dH, g.h) << what;
}

TEST_F(RoiFileTest, EmptyFileGivesTheDefaults) {
    WriteFileText(Path(), "");
    const CShapeList list = LoadedShapes();
    ASSERT_EQ(list.GetCount(), 3);
    ExpectGeometry(list.GetAt(0), {320, 240, 120, 120}, "C0");
    ExpectGeometry(list.GetAt(1), {350, 240, 80, 80}, "C1");
    ExpectGeometry(list.GetAt(2), {280, 280, 200, 200}, "R0");
    const char* names[] = {"C0", "C1", "R0"};
    const int kinds[] = {SHAPE_ARC, SHAPE_ARC, SHAPE_RECT};
    for (int i = 0; i < 3; ++i) {
        const CShape& shape = list.GetAt(i);
        EXPECT_STREQ(shape.m_szName, names[i]);
        EXPECT_EQ(shape.m_nKind, kinds[i]);
        // Ids count through the whole list, 0 to 2, while the names count within a kind: the
        // rectangle has id 2 but is called R0.
        EXPECT_EQ(shape.m_nId, i);
        EXPECT_EQ(shape.m_nColor, 249);
        EXPECT_EQ(shape.m_dAngle, 0.0);
        EXPECT_EQ(shape.m_dEndAngle, 360.0);
        EXPECT_EQ(shape.m_bRotatable, 1);
        EXPECT_FALSE(shape.m_bVisible);
    }
    // Cameras 2 and 3 each hold one plain rectangle; the shapes above belong to the section of
    // camera 1.
    for (int camera : {2, 3})
        EXPECT_EQ(LoadRoi(Path(), camera, 640, 480), (ImageRect{100, 100, 380, 380}));
}

// Zero, negative and unreadable text give the lower value, 10 for a size and 1 for a centre, yet
// 0.4 stays 0.4, so the lower value replaces what is not positive rather than acting as a minimum.
// Text that parses as nan or infinity gives the default instead, 120 and 320. Anything above 1e6
// is held there.
TEST_F(RoiFileTest, ShapeValuesAreLimited) {
    struct Case {
        const char* value;
        double size, centre; // as CircleWidth_0 and CircleCenX_0 load it
    } cases[] = {
        {"-5", 10, 1},
        {"0", 10, 1},
        {"0.4", 0.4, 0.4},
        {"abc", 10, 1},
        {"  77.5xyz", 77.5, 77.5},
        {"1e400", 10, 1},
        {"nan", 120, 320},
        {"inf", 120, 320},
        {"-inf", 120, 320},
        {"1e6", 1e6, 1e6},
        {"1e12", 1e6, 1e6},
        {"1e308", 1e6, 1e6},
    };
    for (const Case& c : cases) {
        WriteFileText(Path(), std::string("[Cammera_1]\nCircleWidth_0=") + c.value +
                                  "\nCircleCenX_0=" + c.value + "\n");
        const CShapeList list = LoadedShapes();
        EXPECT_EQ(list.GetAt(0).m_dW, c.size) << c.value;
        EXPECT_EQ(list.GetAt(0).m_dX, c.centre) << c.value;
        // The second circle has its own keys, so a bad value for the first must leave it at its
        // default of 80.
        EXPECT_EQ(list.GetAt(1).m_dW, 80) << c.value;
    }
}

TEST_F(RoiFileTest, ShapesAreSavedAsWholeNumbersUnderTheirKeys) {
    // The unrelated key and the section of another camera are there to show that saving rewrites
    // only the shape keys.
    WriteFileText(Path(), "[Cammera_1]\nOther=kept\n[Cammera_2]\nRectLeft_0=7\n");
    CShapeList list = LoadedShapes();
    list.GetAt(0).m_dW = 120.6;
    list.GetAt(0).m_dX = 99.4;
    // A half is written as 0, not 1, while 120.6 becomes 121 and -3.7 becomes -4.
    list.GetAt(1).m_dH = 0.5;
    list.GetAt(2).m_dY = -3.7;
    ASSERT_TRUE(SaveShapes(Path(), list));
    const std::pair<const char*, const char*> expected[] = {
        {"CircleWidth_0", "121"}, {"CircleHeight_0", "120"}, {"CircleCenX_0", "99"},
        {"CircleCenY_0", "240"},  {"CircleWidth_1", "80"},   {"CircleHeight_1", "0"},
        {"CircleCenX_1", "350"},  {"RectWidth_0", "200"},    {"RectCenY_0", "-4"},
        {"Other", "kept"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(1, key), value) << key;
    EXPECT_EQ(Value(2, "RectLeft_0"), "7");
    // Read back, the saved values load as saved (a height of 0 is limited to 10).
    const CShapeList again = LoadedShapes();
    ExpectGeometry(again.GetAt(0), {99, 240, 121, 120}, "C0");
    EXPECT_EQ(again.GetAt(1).m_dH, 10);
    // The saved -4 is not positive, so loading turns it into the lowest centre, 1.
    EXPECT_EQ(again.GetAt(2).m_dY, 1);
}

// A value that grew out of all bounds (a hand-edited 1e308, say) is written back held, never
// as a number of hundreds of digits; one that is no number is written as its default.
TEST_F(RoiFileTest, SavedShapeValuesAreHeldWithinTheLimits) {
    WriteFileText(Path(), "[Cammera_1]\nCircleWidth_0=1e308\n");
    CShapeList list = LoadedShapes();
    // These values are set after loading, so only the limits applied while saving can hold them.
    // The 1e308 above was already cut to 1e6 when it was loaded.
    list.GetAt(1).m_dX = -1e300;
    list.GetAt(2).m_dW = std::numeric_limits<double>::quiet_NaN();
    // Infinity counts as no number here: it is written as the default 200, not as the upper limit.
    list.GetAt(2).m_dH = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(SaveShapes(Path(), list));
    const std::pair<const char*, const char*> expected[] = {{"CircleWidth_0", "1000000"},
                                                            {"CircleCenX_1", "-1000000"},
                                                            {"RectWidth_0", "200"},
                                                            {"RectHeight_0", "200"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(1, key), value) << key;
}

// Left and top are held between 1 and the last pixel, right and bottom between 0 and the last
// pixel, which is 639 for a width of 640. Text that is no number reads as 0, so "abc" gives 1 as a
// left edge and "x" gives 0 as a right edge. Edges are limited one by one and not put in order, so
// right may end up below left.
TEST_F(RoiFileTest, RectangleEdgesAreKeptInsideTheImage) {
    struct Case {
        const char *left, *top, *right, *bottom;
        int width, height;
        ImageRect expected;
    } cases[] = {
        {"10", "20", "10000", "10000", 640, 480, {10, 20, 639, 479}},
        {"10", "20", "10000", "10000", 576, 576, {10, 20, 575, 575}},
        {"0", "-4", "300", "200", 640, 480, {1, 1, 300, 200}},
        {"abc", "", "x", "-1", 640, 480, {1, 1, 0, 0}},
        {"99999999999", "5000", "-99999999999", "77.9", 640, 480, {639, 479, 0, 77}},
    };
    for (const Case& c : cases) {
        WriteFileText(Path(), std::string("[Cammera_3]\nRectLeft_0=") + c.left +
                                  "\nRectTop_0=" + c.top + "\nRectRight_0=" + c.right +
                                  "\nRectBottom_0=" + c.bottom + "\n");
        EXPECT_EQ(LoadRoi(Path(), 3, c.width, c.height), c.expected) << c.left << " " << c.right;
        // Only camera 3 has a section in the file, so camera 2 must still load its defaults.
        EXPECT_EQ(LoadRoi(Path(), 2, c.width, c.height), (ImageRect{100, 100, 380, 380}));
    }
}

TEST_F(RoiFileTest, RectangleSavedAsIntegersInItsCameraSection) {
    ASSERT_TRUE(SaveRoi(Path(), 2, {12, 34, 560, 470}));
    EXPECT_EQ(Value(2, "RectLeft_0"), "12");
    EXPECT_EQ(Value(2, "RectTop_0"), "34");
    EXPECT_EQ(Value(2, "RectRight_0"), "560");
    EXPECT_EQ(Value(2, "RectBottom_0"), "470");
    // Saving one camera must not create keys for another.
    EXPECT_EQ(Value(3, "RectLeft_0"), "<missing>");
    EXPECT_EQ(LoadRoi(Path(), 2, 640, 480), (ImageRect{12, 34, 560, 470}));
}

TEST_F(RoiFileTest, SaveIntoAMissingFolderFailsWithoutCreatingIt) {
    const std::string path = m_folder / "gone/ROI.ini";
    EXPECT_FALSE(SaveRoi(path, 2, {1, 2, 3, 4}));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "gone"));
}

// Left and top are the centre less half the size, cut toward zero; right and bottom then add the
// size, also cut. For centre 5 and size 21, 5 - 10.5 = -5.5 becomes -5, and -5 + 21 = 16. Cutting
// the true right edge, 15.5, would give 15 instead.
TEST_F(RoiFileTest, ShapeRectIsTheTruncatedBoundingBox) {
    struct Case {
        double x, y, w, h;
        ImageRect expected;
    } cases[] = {
        {320, 240, 120, 100, {260, 190, 380, 290}},
        {100.9, 50.5, 21.6, 10.8, {90, 45, 111, 55}},
        {5, 5, 21, 21, {-5, -5, 16, 16}}, // -5.5 toward zero: -5, not -6
        {3, 3, 7, 7, {0, 0, 7, 7}},       // -0.5 truncates to 0
    };
    for (const Case& c : cases) {
        CShape shape;
        shape.m_dX = c.x;
        shape.m_dY = c.y;
        shape.m_dW = c.w;
        shape.m_dH = c.h;
        EXPECT_EQ(GetShapeRect(shape), c.expected) << c.x << "," << c.y;
    }
}

} // namespace
