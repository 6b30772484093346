/*
 * Reads the alignment tolerance from a setup file and judges estimates against it. The fixture
 * points the application folder at a temporary one, so ReadAlignTolerance finds whatever the test
 * wrote to Data/setup.ini, or no file at all. The check of estimates needs no file and is tested
 * without the fixture.
 */
#include "AlignTolerance.h"

#include "AppUtil.h"

#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class AlignTolerance : public ::testing::Test {
protected:
    void SetUp() override { CAppUtil::OverrideAppFolder(m_app.Path()); }
    void TearDown() override { CAppUtil::OverrideAppFolder(""); }
    void WriteSetup(const std::string& content) {
        WriteFileText(m_app / "Data/setup.ini", content);
    }
    CTempFolder m_app;
};

TEST_F(AlignTolerance, MissingFileGivesTwoPixelsAndHalfADegree) {
    const SAlignTolerance tolerance = ReadAlignTolerance();
    EXPECT_DOUBLE_EQ(tolerance.xyPx, 2.0);
    EXPECT_DOUBLE_EQ(tolerance.angleDeg, 0.5);
}

// Each key falls back by itself: "abc" gives the default 2.0 while the angle beside it is still
// read as 0.75. Blanks around a number are accepted, but the rest must be a number in full, so
// "2.5px" and "1,5" are refused. Zero, negative, nan and inf count as garbage too.
TEST_F(AlignTolerance, ValuesAreReadAndGarbageFallsBackPerKey) {
    const struct {
        const char* xy;
        const char* angle;
        double xyPx, angleDeg;
    } cases[] = {
        {"3.5", "1.25", 3.5, 1.25}, {" 1 ", "0.05", 1.0, 0.05}, {"1e1", ".5", 10.0, 0.5},
        {"abc", "0.75", 2.0, 0.75}, {"2.5px", "1,5", 2.0, 0.5}, {"0", "-1", 2.0, 0.5},
        {"nan", "inf", 2.0, 0.5},   {"", "", 2.0, 0.5},
    };
    for (const auto& c : cases) {
        // The file is replaced between reads in one process, so a value cached from the first read
        // would fail the second case.
        WriteSetup(std::string("[Align]\nToleranceXY=") + c.xy + "\nToleranceAngle=" + c.angle +
                   "\n");
        const SAlignTolerance tolerance = ReadAlignTolerance();
        EXPECT_DOUBLE_EQ(tolerance.xyPx, c.xyPx) << "'" << c.xy << "'";
        EXPECT_DOUBLE_EQ(tolerance.angleDeg, c.angleDeg) << "'" << c.angle << "'";
    }
}

TEST_F(AlignTolerance, SectionAndKeysMatchWhateverTheirCase) {
    // The 9 under [other] must not be picked up, though its key matches and comes first.
    WriteSetup("[other]\nToleranceXY=9\n[ALIGN]\ntolerancexy=4\nTOLERANCEANGLE=0.2\n");
    const SAlignTolerance tolerance = ReadAlignTolerance();
    EXPECT_DOUBLE_EQ(tolerance.xyPx, 4.0);
    EXPECT_DOUBLE_EQ(tolerance.angleDeg, 0.2);
}

TEST(AlignToleranceCheck, EveryFigureMustBeWithinAndNoEstimateNeverIs) {
    const SAlignTolerance tolerance{2.0, 0.5};
    const struct {
        bool bValid;
        double dx, dy, angleDeg;
        bool bWithin;
    } cases[] = {
        {true, 0, 0, 0, true},      {true, 2.0, -2.0, -0.5, true}, {true, 2.01, 0, 0, false},
        {true, 0, -2.01, 0, false}, {true, 0, 0, 0.51, false},     {true, -1, 1, -0.6, false},
        {false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SAlignment estimate;
        estimate.bValid = c.bValid;
        estimate.dx = c.dx;
        estimate.dy = c.dy;
        estimate.angleDeg = c.angleDeg;
        EXPECT_EQ(IsWithinTolerance(estimate, tolerance), c.bWithin)
            << c.bValid << " " << c.dx << " " << c.dy << " " << c.angleDeg;
    }
}

} // namespace
