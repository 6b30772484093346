/*
 * Checks the mean, sigma, Cp and Cpk of CProcessStats against figures worked out by hand. Values
 * are added one at a time and the figures asked for afterwards, with the limits passed in on each
 * call.
 */
#include "ProcessStats.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Values 9.8 10.0 10.2 10.1 9.9: mean 10.0, squares of the deviations sum to 0.10, so
// σ = sqrt(0.10 / 4) = 0.158114.
CProcessStats SmallTable() {
    CProcessStats stats;
    for (double v : {9.8, 10.0, 10.2, 10.1, 9.9})
        stats.Add(v);
    return stats;
}

TEST(ProcessStatsTest, FiguresMatchHandComputedValues) {
    const CProcessStats stats = SmallTable();
    EXPECT_EQ(stats.Count(), 5);
    EXPECT_NEAR(stats.Mean(), 10.0, 1e-12);
    EXPECT_NEAR(stats.Sigma(), 0.1581139, 1e-6);
    struct Case {
        std::optional<double> min, max;
        std::optional<double> cp, cpk;
    };
    // With the mean at 10.0, limits 9.5 and 10.6 are 1.1 apart, and the nearer lies 0.5 away. Cp
    // needs both limits; Cpk makes do with one, here 0.6 away.
    const Case cases[] = {
        {9.5, 10.6, 1.1 / (6 * 0.1581139), 0.5 / (3 * 0.1581139)}, // nearer the lower limit
        {9.4, 10.5, 1.1 / (6 * 0.1581139), 0.5 / (3 * 0.1581139)}, // nearer the upper limit
        {std::nullopt, 10.6, std::nullopt, 0.6 / (3 * 0.1581139)}, // one-sided
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto cp = stats.Cp(c.min, c.max);
        const auto cpk = stats.Cpk(c.min, c.max);
        // Presence is compared first, so that both optionals can be read below.
        ASSERT_EQ(cp.has_value(), c.cp.has_value());
        ASSERT_EQ(cpk.has_value(), c.cpk.has_value());
        if (cp) {
            EXPECT_NEAR(*cp, *c.cp, 1e-5);
        }
        if (cpk) {
            EXPECT_NEAR(*cpk, *c.cpk, 1e-5);
        }
    }
    EXPECT_NEAR(*stats.Cp(9.5, 10.6), 1.159502, 1e-5);
    EXPECT_NEAR(*stats.Cpk(9.5, 10.6), 1.054093, 1e-5);
}

TEST(ProcessStatsTest, TooFewOrEqualValuesGiveNoCapability) {
    CProcessStats one;
    one.Add(3);
    EXPECT_FALSE(one.Cp(1, 5));
    CProcessStats same;
    same.Add(3);
    same.Add(3);
    EXPECT_EQ(same.Sigma(), 0);
    // Equal values give a sigma of 0, which Cpk would have to divide by.
    EXPECT_FALSE(same.Cpk(1, 5));
}

TEST(ProcessStatsTest, LargeOffsetDoesNotLoseTheSpread) {
    // Naive sums of squares lose σ = 0.1 next to 1e9; running sums keep it.
    CProcessStats stats;
    // Squares near 1e18 are 128 apart as doubles, so a deviation squared of 0.01 would vanish in
    // them.
    for (int i = 0; i < 1000; ++i)
        stats.Add(1e9 + (i % 2 ? 0.1 : -0.1));
    EXPECT_NEAR(stats.Sigma(), 0.1, 1e-3);
}

} // namespace
