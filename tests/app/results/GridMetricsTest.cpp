/*
 * Checks the arithmetic that lays out the two results grids, with the DPI passed in as a number so
 * that no screen is needed. A screen width gives the statistics rectangle, which in turn gives the
 * results rectangle and the sizes to fit; rows and columns come out in twips, 15 to a pixel at 96
 * DPI. The last tests cover where title rows fall and which neighbouring cells merge.
 */
#include "GridMetrics.h"
#include "RstLayout.h"

#include <gtest/gtest.h>

namespace {

// Column shares in percent, adding up to 100 in both lists.
const std::vector<double> kStatPercents{10, 15, 15, 15, 15, 15, 15};
const std::vector<double> kResultPercents{12, 14, 15, 14, 15, 15, 15};

TEST(GridMetricsTest, StatisticsGridOnA1024PixelScreenAt96Dpi) {
    const QRect stat = StatGridRect(1024);
    EXPECT_EQ(stat, QRect(0, 0, 342, 158));
    EXPECT_EQ(ResultGridRect(stat), QRect(0, 163, 342, 324));

    // The header is 16 % of 158 px, 25.28 px or 379 twips. A body row is (158 - 25.28) / (4 - 0.7)
    // + 1 = 41.2 px or 618 twips, 0.7 being the height correction at 158.
    const CGridFit fit = FitGridSizes(stat.width(), stat.height(), 4, 16.0, kStatPercents, 96);
    EXPECT_EQ(fit.headerRowTwips, 379);
    EXPECT_EQ(fit.rowTwips, 618);
    // The width correction at 342 px is 0.35, so the first column gets 9.65 % of 5130 twips, 495,
    // and the others 14.65 %, 751.
    EXPECT_EQ(fit.columnTwips, (std::vector<int>{495, 751, 751, 751, 751, 751, 751}));
    const double size = FitFontSize(stat.width(), 4, 9, kStatPercents);
    EXPECT_NEAR(size, 5.7, 1e-9);
    EXPECT_NEAR(size * kHeaderFontFactor, 6.84, 1e-9);
}

TEST(GridMetricsTest, ResultsGridRowsShrinkWithMoreItems) {
    // 324 pixels high: no height correction, so the body rows share the height exactly.
    const CGridFit none = FitGridSizes(342, 324, 7, 7.0, kResultPercents, 96);
    const CGridFit all = FitGridSizes(342, 324, 21, 7.0, kResultPercents, 96);
    EXPECT_EQ(none.headerRowTwips, 340); // 22.68 px
    EXPECT_EQ(none.rowTwips, 660);       // (324 - 22.68) / 7 + 1 px
    EXPECT_EQ(all.rowTwips, 230);        // (324 - 22.68) / 21 + 1 px
    EXPECT_EQ(all.columnTwips.front(), 597);
    // Whole pixels of header and body rows still fit inside the grid's window.
    EXPECT_LE(TwipsToPixels(all.headerRowTwips, 96) + 20 * TwipsToPixels(all.rowTwips, 96), 324);
}

// The sizes come in pairs around the upper edge of a band, which still belongs to it: 300 gives a
// height correction of 0.7, 301 gives 0.0.
struct CorrectionCase {
    int px;
    double width, height;
};
class CorrectionTest : public ::testing::TestWithParam<CorrectionCase> {};
TEST_P(CorrectionTest, BandEdges) {
    EXPECT_DOUBLE_EQ(WidthCorrection(GetParam().px), GetParam().width);
    EXPECT_DOUBLE_EQ(HeightCorrection(GetParam().px), GetParam().height);
}
INSTANTIATE_TEST_SUITE_P(
    Bands, CorrectionTest,
    ::testing::Values(CorrectionCase{100, 0.35, 0.5}, CorrectionCase{101, 0.35, 0.7},
                      CorrectionCase{300, 0.35, 0.7}, CorrectionCase{301, 0.35, 0.0},
                      CorrectionCase{400, 0.35, 0.0}, CorrectionCase{401, 0.2, 0.9},
                      CorrectionCase{600, 0.2, 0.9}, CorrectionCase{601, 0.2, 0.95},
                      CorrectionCase{800, 0.2, 0.95}, CorrectionCase{801, 0.1, 0.95},
                      CorrectionCase{900, 0.1, 0.95}, CorrectionCase{901, 0.1, 0.8}),
    [](const auto& info) { return std::to_string(info.param.px) + "px"; });

TEST(GridMetricsTest, NoDeviceGivesMinusOne) {
    EXPECT_DOUBLE_EQ(PixelsToTwips(10, 0), -1.0);
    const CGridFit fit = FitGridSizes(342, 158, 4, 16.0, kStatPercents, 0);
    EXPECT_EQ(fit.headerRowTwips, -1);
    EXPECT_EQ(fit.rowTwips, -1);
    // The -1 that marks a missing device turns into 0 pixels, not a negative size.
    EXPECT_EQ(TwipsToPixels(-1, 96), 0);
}

TEST(GridMetricsTest, BadFontArgumentsGiveZero) {
    EXPECT_EQ(FitFontSize(342, 4, 9, {}), 0.0);
    EXPECT_EQ(FitFontSize(342, 0, 9, kStatPercents), 0.0);
}

TEST(ResultLayoutTest, TitleRowsFollowTheItemCounts) {
    struct Case {
        CItemCounts counts;
        int rows, t1, t2, t3;
    };
    // Rows are one header, two titles per camera and the items: 7 + 14 = 21 for 7, 2 and 5. The
    // second title starts at 1 + 2 + 7 = 10, the third at 10 + 2 + 2 = 14.
    for (const Case& c : {Case{{0, 0, 0}, 7, 1, 3, 5}, Case{{7, 2, 5}, 21, 1, 10, 14},
                          Case{{1, 0, 3}, 11, 1, 4, 6}}) {
        EXPECT_EQ(ResultRowCount(c.counts), c.rows);
        EXPECT_EQ(TitleRow(0, c.counts), c.t1);
        EXPECT_EQ(TitleRow(1, c.counts), c.t2);
        EXPECT_EQ(TitleRow(2, c.counts), c.t3);
    }
}

TEST(MergeRunsTest, EqualNonEmptyNeighboursMerge) {
    using V = std::vector<CMergeRun>;
    EXPECT_EQ(MergeRuns({"", "CCD1", "CCD1", "CCD1", "CCD1", "CCD1", "CCD1"}), (V{{1, 6}}));
    // A run is its first index and its length, so c at 3 to 5 is {3, 3}; the single b makes no
    // run.
    EXPECT_EQ(MergeRuns({"a", "a", "b", "c", "c", "c"}), (V{{0, 2}, {3, 3}}));
    EXPECT_EQ(MergeRuns({"", "", "a", "b"}), V{});
    EXPECT_EQ(MergeRuns({}), V{});
}

} // namespace
