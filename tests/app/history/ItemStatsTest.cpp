#include "ItemStats.h"
#include "HistoryFixture.h"

#include <numeric>

namespace {

class ItemStatsTest : public CHistoryFixture {};

// The hand-computed table of ProcessStatsTest read back from the part log: values 9.8 10.0
// 10.2 10.1 9.9 (mean 10.0, σ = 0.1581139), limits [9.5, 10.6] of the newest part.
TEST_F(ItemStatsTest, FiguresOverTheLogMatchHandComputedValues) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<SInspectedPart> parts;
    const double values[] = {9.8, 10.0, 10.2, 10.1, 9.9};
    for (int i = 0; i < 5; ++i) {
        parts.push_back(MakePart(1000 + i, 0, 1));
        parts.back().items[0].dValue = values[i];
        parts.back().items[0].dMin = i < 4 ? 9 : 9.5; // older limits do not count
        parts.back().items[0].dMax = 10.6;
    }
    parts.push_back(MakePart(1005, 0, 1, "P2")); // another product's part: left out
    parts.back().items[0].dValue = 50;
    parts.push_back(MakePart(1006, 0, 1));
    parts.back().items[0].eVerdict = EItemVerdict::kError; // no value: left out
    ASSERT_TRUE(db.InsertParts(parts));
    const std::atomic<bool> cancel{false};
    std::vector<int> percents;
    const SStatsResult r =
        ComputeItemStats(db, "P1", 1, 0, 5000, cancel, [&](int p) { percents.push_back(p); });
    EXPECT_EQ(r.nCount, 5);
    EXPECT_NEAR(r.dMean, 10.0, 1e-12);
    EXPECT_NEAR(r.dSigma, 0.1581139, 1e-6);
    ASSERT_TRUE(r.dCp && r.dCpk);
    EXPECT_NEAR(*r.dCp, 1.159502, 1e-5);
    EXPECT_NEAR(*r.dCpk, 1.054093, 1e-5);
    // The histogram spans the values and the limits, and holds every value once.
    ASSERT_EQ(r.bins.size(), static_cast<std::size_t>(SStatsResult::kBins));
    EXPECT_DOUBLE_EQ(r.dBinFrom, 9.5);
    EXPECT_NEAR(r.dBinFrom + SStatsResult::kBins * r.dBinWidth, 10.6, 1e-12);
    EXPECT_EQ(std::accumulate(r.bins.begin(), r.bins.end(), 0), 5);
    EXPECT_EQ(r.bins.front(), 0); // 9.8 lies in bin 5 of the 0.055 wide bins from 9.5
    EXPECT_EQ(r.bins[5], 1);
}

TEST_F(ItemStatsTest, ProgressCountsTowardsTheRangesParts) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<SInspectedPart> parts;
    for (int i = 0; i < 140'000; ++i)
        parts.push_back(MakePart(1000 + i, (i % 7) * 0.1, 1));
    ASSERT_TRUE(db.InsertParts(parts));
    const std::atomic<bool> cancel{false};
    std::vector<int> percents;
    const SStatsResult r =
        ComputeItemStats(db, "P1", 1, 0, 1'000'000, cancel, [&](int p) { percents.push_back(p); });
    EXPECT_EQ(r.nCount, 140'000);
    // One report per 65,536 values: 46 and 93 percent of the 140,000 parts.
    EXPECT_EQ(percents, (std::vector<int>{46, 93}));
}

} // namespace
