// The defect table: tolerances at +-3 sigma of what the engine measures on a lot of 1000 good
// simulated parts; none of those parts may be rejected falsely, and every seeded defect must be
// rejected by the item meant for it. The simulator draws a good part's dimensions from normal
// spreads cut off at 3 sigma, so a few good parts lie right at (or, against the lot's own
// sigma, just beyond) the limits: rejecting one whose true value lies outside the band is right,
// and only a reject of a part whose truth lies inside (by more than the measuring accuracy)
// counts as false. Items without a truth
// (断针, 塞孔, 牙品质, 表面检查1) judge the engine's own spread: of a normal spread 1.35 in 1000
// lie beyond +3 sigma, so up to 3 such rejects per item are what a good gauge gives.
#include "InspectItems.h"
#include "Inspection.h"
#include "SimulatedLot.h"
#include "Verdict.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using E = EInspectItem;

constexpr std::uint32_t kGoodSeed = 12;   // even: cross recess
constexpr std::uint32_t kDefectSeed = 23; // with 24: both recess shapes
constexpr int kGoodParts = 1000;
constexpr int kDefectiveParts = 216;
constexpr double kMinPatternScore = 50;

// Tolerances for the defective lot come from the first good parts only: CTest runs each test
// in a process of its own, and the defects lie far beyond any good spread.
constexpr int kTolerancePartsForDefects = 200;

class DefectTable : public ::testing::Test {
protected:
    // The good lot's first `parts` measurements (kept for the process) and the tolerances at
    // +-3 sigma of them.
    static void MeasureGoodLot(int parts) {
        cv::setNumThreads(1);
        for (int number = static_cast<int>(s_goodResults.size()) + 1; number <= parts; ++number) {
            const SLotPart part = DrawLotPart(kGoodSeed, number, SPartOptions());
            // Limits wide open: the tolerances come from these values.
            SInspectionInput input = CheckEverything(part, 0.02);
            input.pattern = Pattern(kGoodSeed);
            s_goodResults.push_back(Inspect(input));
            s_goodTruths.push_back(part.truth);
        }
        for (int i = 0; i < kInspectItemCount; ++i) {
            std::vector<double> values;
            for (int p = 0; p < parts; ++p) {
                if (s_goodResults[p].items[i].bHasValue)
                    values.push_back(s_goodResults[p].items[i].dValue);
            }
            double sum = 0, squares = 0;
            for (double v : values)
                sum += v;
            const double mean = values.empty() ? 0 : sum / values.size();
            for (double v : values)
                squares += (v - mean) * (v - mean);
            const double sigma = values.size() > 1 ? std::sqrt(squares / (values.size() - 1)) : 0;
            s_tolerances[i].dMin = mean - 3 * sigma;
            s_tolerances[i].dMax = mean + 3 * sigma;
            s_mean[i] = mean;
            s_sigma[i] = sigma;
        }
    }
    static void TearDownTestSuite() {
        s_goodResults.clear();
        s_goodTruths.clear();
    }

    static SInspectionInput Input(const SLotPart& part, std::uint32_t seed) {
        SInspectionInput input = CheckEverything(part, 0.02);
        input.pattern = Pattern(seed);
        for (int i = 0; i < kInspectItemCount; ++i) {
            input.items[i].dMin = s_tolerances[i].dMin;
            input.items[i].dMax = s_tolerances[i].dMax;
        }
        return input;
    }
    static const SHeadPatternInput& Pattern(std::uint32_t seed) {
        static std::map<std::uint32_t, SHeadPatternInput> patterns;
        auto it = patterns.find(seed);
        if (it == patterns.end())
            it = patterns.emplace(seed, LotPattern(seed, kMinPatternScore)).first;
        return it->second;
    }

    static std::vector<SInspectionResult> s_goodResults;
    static std::vector<SPartTruth> s_goodTruths;
    static std::array<SItemSetting, kInspectItemCount> s_tolerances;
    static std::array<double, kInspectItemCount> s_mean, s_sigma;
};

std::vector<SInspectionResult> DefectTable::s_goodResults;
std::vector<SPartTruth> DefectTable::s_goodTruths;

// The true value of the items that have one, in the item's unit at 0.02 mm/px; NaN for the rest.
double TrueValue(const SPartTruth& t, int item) {
    return TrueItemValue(t, static_cast<EInspectItem>(item));
}
std::array<SItemSetting, kInspectItemCount> DefectTable::s_tolerances{};
std::array<double, kInspectItemCount> DefectTable::s_mean{}, DefectTable::s_sigma{};

TEST_F(DefectTable, ThousandGoodPartsPassAtThreeSigma) {
    MeasureGoodLot(kGoodParts);
    // The lot's measuring bias, so the truth can be held against the measured band.
    std::array<double, kInspectItemCount> bias{};
    for (int i = 0; i < kInspectItemCount; ++i) {
        double sum = 0;
        for (int p = 0; p < kGoodParts; ++p)
            sum += TrueValue(s_goodTruths[p], i);
        bias[i] = std::isnan(sum) ? 0.0 : s_mean[i] - sum / kGoodParts;
    }
    std::array<int, kInspectItemCount> rejects{}, falseRejects{}, spreadRejects{};
    int partsRejected = 0, partsFalselyRejected = 0;
    for (size_t p = 0; p < kGoodParts; ++p) {
        const SInspectionResult& result = s_goodResults[p];
        ASSERT_TRUE(result.bPartPresent);
        bool rejected = false, falsely = false;
        for (int i = 0; i < kInspectItemCount; ++i) {
            // Judged again, by the engine's own rule, against the tolerances.
            SItemResult item = result.items[i];
            JudgeValue(InspectItemRules()[i], s_tolerances[i], item);
            if (item.eVerdict == EVerdict::kPass || item.eVerdict == EVerdict::kNotChecked)
                continue;
            rejected = true;
            ++rejects[i];
            const double truth = TrueValue(s_goodTruths[p], i) + bias[i];
            const SItemRule& rule = InspectItemRules()[i];
            const bool error = item.eVerdict == EVerdict::kError;
            if (!error && std::isnan(truth)) {
                ++spreadRejects[i];
                continue;
            }
            // Inside by more than the measuring accuracy (the accuracy table's half pixel,
            // one grey level): a truth nearer the limit than that may be measured beyond it.
            const double guard = rule.eUnit == EItemUnit::kMillimetre ? 0.5 * 0.02 : 1.0;
            const bool truthInside = (!rule.bUsesMin || truth >= s_tolerances[i].dMin + guard) &&
                                     (!rule.bUsesMax || truth <= s_tolerances[i].dMax - guard);
            if (!error && !truthInside)
                continue;
            falsely = true;
            ++falseRejects[i];
            ADD_FAILURE() << rule.pszName << " rejects good part " << p + 1 << ": " << item.dValue
                          << " (truth " << truth << ") " << item.strReason;
        }
        partsRejected += rejected;
        partsFalselyRejected += falsely;
    }
    std::printf("%-12s %12s %12s %8s %8s %8s\n", "item", "mean", "sigma", "rejects", "false",
                "tail");
    for (int i = 0; i < kInspectItemCount; ++i) {
        std::printf("%-12s %12.5f %12.5f %8d %8d %8d\n", InspectItemRules()[i].pszName, s_mean[i],
                    s_sigma[i], rejects[i], falseRejects[i], spreadRejects[i]);
        EXPECT_LE(spreadRejects[i], 3) << InspectItemRules()[i].pszName;
    }
    std::printf("good parts rejected: %d of %d; falsely (truth inside the band): %d\n",
                partsRejected, kGoodParts, partsFalselyRejected);
    EXPECT_EQ(partsFalselyRejected, 0);
}

TEST_F(DefectTable, EverySeededDefectIsRejectedByItsItem) {
    MeasureGoodLot(kTolerancePartsForDefects);
    const std::map<EPartDefect, E> meantFor = {
        {EPartDefect::kPluggedRecess, E::kPluggedRecess},
        {EPartDefect::kBrokenPin, E::kBrokenPin},
        {EPartDefect::kOffCentreRecess, E::kRecessConcentric},
        {EPartDefect::kBlemish, E::kSurface1},
        {EPartDefect::kDamagedThread, E::kThreadQuality},
        {EPartDefect::kShort, E::kLengthUnderHead},
        {EPartDefect::kLong, E::kLengthUnderHead},
        {EPartDefect::kWrongHeadSize, E::kHeadDiameter},
        {EPartDefect::kMissingTailPoint, E::kTailShape},
    };
    std::map<EPartDefect, int> seen, caught, partRejected;
    SPartOptions options;
    options.dDefectRate = 1.0;
    // Both recess shapes: every other part comes from a seed of the other parity.
    for (int number = 1; number <= kDefectiveParts; ++number) {
        const std::uint32_t seed = kDefectSeed + (number % 2);
        const SLotPart part = DrawLotPart(seed, number, options);
        const SInspectionResult result = Inspect(Input(part, seed));
        const EPartDefect kind = part.truth.eDefect;
        ASSERT_NE(kind, EPartDefect::kNone);
        ++seen[kind];
        partRejected[kind] += result.bPartPresent && !result.bPass;
        const SItemResult& item = result.items[static_cast<int>(meantFor.at(kind))];
        const bool rejected =
            item.eVerdict == EVerdict::kTooSmall || item.eVerdict == EVerdict::kTooLarge;
        caught[kind] += rejected;
        EXPECT_TRUE(rejected) << GetDefectName(kind) << " part " << number << " seed " << seed
                              << ": " << InspectItemRule(meantFor.at(kind)).pszName << " = "
                              << item.dValue << " " << item.strReason;
    }
    std::printf("%-20s %6s %16s %14s\n", "defect", "parts", "caught by item", "part rejected");
    int total = 0;
    for (const auto& [kind, count] : seen) {
        std::printf("%-20s %6d %16d %14d\n", GetDefectName(kind), count, caught[kind],
                    partRejected[kind]);
        total += count;
    }
    EXPECT_EQ(seen.size(), meantFor.size());
    EXPECT_GE(total, 200);
}

} // namespace
