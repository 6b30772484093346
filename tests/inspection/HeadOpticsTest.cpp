// The head items on pictures as real optics give them: per condition (clean; blur 1.0 + noise
// 3; blur 1.8 + noise 8 + a +-20 % light gradient) good parts of both recess shapes, turned at
// random over the full turn, measured against their truth. Printed as a table of bias, rms and
// worst per item; no good part may get an error verdict, and the diameter holds its goals.
// Then tolerances at +-3 sigma of those good parts must catch every seeded head defect.
#include "DegradedHead.h"
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using E = EInspectItem;

// One set of optics with the largest errors its good parts may show, in pixels. The limits are
// inclusive and apply to the lot of both seeds together, not to each recess shape.
struct SCondition {
    SHeadOptics optics;
    double dMaxDiameterBiasPx;
    double dMaxDiameterWorstPx;
    double dMaxDiameterRmsPx;
    double dMaxRoundnessRmsPx;
    double dMaxConcentricityRmsPx;
};

// The inner braces hold name, blur, noise and gradient share; the five numbers after them follow
// the field order of SCondition: diameter bias, worst and rms, then roundness rms and
// concentricity rms.
const SCondition kConditions[] = {
    {{"clean", 0.0, 0.0, 0.0}, 0.05, 0.2, 0.05, 0.05, 0.02},
    {{"blur 1.0 + noise 3", 1.0, 3.0, 0.0}, 0.1, 0.3, 0.1, 0.08, 0.03},
    {{"blur 1.8 + noise 8 + gradient 20%", 1.8, 8.0, 0.2}, 0.2, 1.2, 0.5, 0.5, 0.35},
};

constexpr E kHeadItems[] = {E::kHeadDiameter,     E::kPlating,   E::kRoundness,    E::kSurface1,
                            E::kRecessConcentric, E::kBrokenPin, E::kPluggedRecess};

// Builds an input for the head items alone. The limits of +-1e9 keep tolerances out of the
// verdict, and a scale of 1 leaves lengths in pixels, so they compare directly with the truth's px
// values. The pattern comes from the same seed and optics as the part, so it matches the lot's
// recess and its blur.
SInspectionInput HeadInput(const cv::Mat& head, std::uint32_t seed, const SHeadOptics& optics) {
    SInspectionInput input;
    input.headFrame = head;
    for (E item : kHeadItems) {
        SItemSetting& setting = input.items[static_cast<int>(item)];
        setting.bCheck = true;
        setting.dMin = -1e9;
        setting.dMax = 1e9;
        setting.dScale = 1.0; // lengths in pixels
    }
    input.regions = LotRegions();
    input.pattern = PatternThrough(optics, seed, 50);
    return input;
}

// Running sums over one item's numbers. Rms is taken about zero, not about the mean, so it
// includes the bias: errors of 0.1 and -0.3 give bias -0.1, rms 0.224 and worst 0.3. An empty set
// reports zeros. One NaN would spoil both sums for good, so callers must add finite numbers only.
struct SStats {
    double sum = 0, squares = 0, worst = 0;
    int n = 0;
    void Add(double error) {
        sum += error;
        squares += error * error;
        worst = std::max(worst, std::abs(error));
        ++n;
    }
    double Bias() const { return n ? sum / n : 0; }
    double Rms() const { return n ? std::sqrt(squares / n) : 0; }
};

struct SMeasured {
    SInspectionResult result;
    SPartTruth truth;
};

// Measures half of the parts from each seed, so an odd count loses one. Numbers start at 2 because
// PatternThrough cuts the pattern from part 1, and no part is then measured against a pattern cut
// from itself. With 200 parts, each seed gives numbers 2 to 101.
std::vector<SMeasured> MeasureLot(const SCondition& condition, double defectRate, int parts) {
    std::vector<SMeasured> lot;
    for (std::uint32_t seed : {30u, 31u}) { // cross and hexagon
        SPartOptions options;
        options.dDefectRate = defectRate;
        options.defectKinds = {EPartDefect::kBrokenPin, EPartDefect::kPluggedRecess,
                               EPartDefect::kOffCentreRecess, EPartDefect::kBlemish,
                               EPartDefect::kWrongHeadSize};
        for (int number = 2; number < 2 + parts / 2; ++number) {
            const SPartTruth truth = DrawPartTruth(seed, number, options);
            // Gives each part its own repeatable noise: seed 30, part 2 gives 30 * 7919 + 2 =
            // 237572. Two seeds cannot collide while a lot has fewer than 7919 numbers per seed.
            // The defect rate plays no role here, so good and bad lots share turns and noise
            // seeds.
            const std::uint64_t noiseSeed = seed * 7919ull + static_cast<std::uint64_t>(number);
            cv::RNG turns(noiseSeed);
            const double turn = turns.uniform(0.0, 360.0);
            const cv::Mat head = DegradedHeadView(truth, condition.optics, turn, noiseSeed);
            lot.push_back({Inspect(HeadInput(head, seed, condition.optics)), truth});
        }
    }
    return lot;
}

// Reason of the first part in the lot whose item ended in an error, as an example for the failure
// message; empty when there is none.
std::string WhyError(const std::vector<SMeasured>& lot, E item) {
    for (const SMeasured& part : lot) {
        const SItemResult& r = part.result.items[static_cast<int>(item)];
        if (r.eVerdict == EVerdict::kError)
            return r.strReason;
    }
    return "";
}

TEST(HeadOptics, GoodPartsMeasureNearTheirTruthInEveryCondition) {
    // This setting holds for the whole process, not just for this test.
    cv::setNumThreads(1);
    std::printf("%-36s %-16s %8s %8s %8s %7s\n", "condition", "item", "bias", "rms", "worst",
                "errors");
    for (const SCondition& condition : kConditions) {
        const std::vector<SMeasured> lot = MeasureLot(condition, 0.0, 200);
        std::map<E, SStats> stats;
        std::map<E, int> errors;
        for (const SMeasured& part : lot) {
            const auto value = [&](E item) {
                const SItemResult& r = part.result.items[static_cast<int>(item)];
                errors[item] += r.eVerdict == EVerdict::kError;
                // An item without a value becomes NaN, which the isfinite checks below keep out of
                // the statistics.
                return r.bHasValue ? r.dValue : NAN;
            };
            for (E item : kHeadItems)
                value(item);
            const double diameter = value(E::kHeadDiameter);
            if (std::isfinite(diameter))
                stats[E::kHeadDiameter].Add(diameter - part.truth.headDiameter.px);
            const double roundness = value(E::kRoundness);
            if (std::isfinite(roundness))
                stats[E::kRoundness].Add(roundness - part.truth.headRoundness.px);
            // The truth is the recess's distance from the head's centre, so a good part may have a
            // small offset of its own and only the difference counts as error.
            const double offset = value(E::kRecessConcentric);
            if (std::isfinite(offset))
                stats[E::kRecessConcentric].Add(offset - part.truth.recessOffset.px);
            const double broken = value(E::kBrokenPin);
            if (std::isfinite(broken))
                stats[E::kBrokenPin].Add(broken); // a good part's truth is 0 %
        }
        const std::pair<E, const char*> rows[] = {{E::kHeadDiameter, "head diameter px"},
                                                  {E::kRoundness, "roundness px"},
                                                  {E::kRecessConcentric, "concentricity px"},
                                                  {E::kBrokenPin, "broken pin %"}};
        for (const auto& [item, name] : rows) {
            const SStats& s = stats[item];
            std::printf("%-36s %-16s %8.3f %8.3f %8.3f %7d\n", condition.optics.pszName, name,
                        s.Bias(), s.Rms(), s.worst, errors[item]);
        }
        for (E item : kHeadItems) {
            EXPECT_EQ(errors[item], 0)
                << condition.optics.pszName << ": item " << static_cast<int>(item) << ", e.g. "
                << WhyError(lot, item);
        }
        const SStats& d = stats[E::kHeadDiameter];
        EXPECT_LE(std::abs(d.Bias()), condition.dMaxDiameterBiasPx) << condition.optics.pszName;
        EXPECT_LE(d.worst, condition.dMaxDiameterWorstPx) << condition.optics.pszName;
        EXPECT_LE(d.Rms(), condition.dMaxDiameterRmsPx) << condition.optics.pszName;
        EXPECT_LE(stats[E::kRoundness].Rms(), condition.dMaxRoundnessRmsPx)
            << condition.optics.pszName;
        EXPECT_LE(stats[E::kRecessConcentric].Rms(), condition.dMaxConcentricityRmsPx)
            << condition.optics.pszName;
    }
}

// Tolerances at +-3 sigma of each condition's good parts (the blemish count: none on a good
// part) catch every head defect by its own item.
TEST(HeadOptics, EverySeededHeadDefectIsCaughtByItsItemInEveryCondition) {
    cv::setNumThreads(1);
    const std::map<EPartDefect, E> itemOf = {{EPartDefect::kBrokenPin, E::kBrokenPin},
                                             {EPartDefect::kPluggedRecess, E::kPluggedRecess},
                                             {EPartDefect::kOffCentreRecess, E::kRecessConcentric},
                                             {EPartDefect::kBlemish, E::kSurface1},
                                             {EPartDefect::kWrongHeadSize, E::kHeadDiameter}};
    for (const SCondition& condition : kConditions) {
        const std::vector<SMeasured> good = MeasureLot(condition, 0.0, 100);
        // Lowest and highest accepted value per item, learnt afresh from the good parts of each
        // condition.
        std::map<E, std::pair<double, double>> band;
        for (const auto& [defect, item] : itemOf) {
            SStats s;
            double largest = 0;
            for (const SMeasured& part : good) {
                const SItemResult& r = part.result.items[static_cast<int>(item)];
                // A good part without a value ends the test here, since a band built from the
                // remaining parts would not stand for the lot.
                ASSERT_TRUE(r.bHasValue) << r.strReason;
                s.Add(r.dValue);
                largest = std::max(largest, r.dValue);
            }
            const double mean = s.Bias();
            // Here SStats holds the measured values themselves, so Bias is their mean and the
            // variance is rms squared minus mean squared. Values 9 and 11 give 101 - 100 = 1,
            // hence sigma 1 and a band of 7 to 13. Rounding can push the difference just below
            // zero when the values are nearly alike; max keeps the root from becoming NaN.
            const double sigma = std::sqrt(std::max(0.0, s.Rms() * s.Rms() - mean * mean));
            // The blemish count gets no sigma band: it runs from 0 to the largest count seen on a
            // good part. As that is expected to be 0, a single blemish already falls outside.
            band[item] = item == E::kSurface1 ? std::make_pair(0.0, largest)
                                              : std::make_pair(mean - 3 * sigma, mean + 3 * sigma);
        }
        // The light and the noise alone make no blemish on a good part.
        EXPECT_EQ(band[E::kSurface1].second, 0.0) << condition.optics.pszName;
        // A rate of 1.0 asks for a defect on every part; the lookup in itemOf throws for a part
        // whose defect has no entry there, so the map must cover the kinds MeasureLot seeds.
        const std::vector<SMeasured> bad = MeasureLot(condition, 1.0, 100);
        std::map<EPartDefect, std::pair<int, int>> caught; // caught, seeded
        for (const SMeasured& part : bad) {
            const E item = itemOf.at(part.truth.eDefect);
            const SItemResult& r = part.result.items[static_cast<int>(item)];
            const auto [low, high] = band[item];
            // A missing value counts as caught, because a defect may leave its item unmeasurable.
            // Values exactly on a band edge count as inside.
            const bool out = !r.bHasValue || r.dValue < low || r.dValue > high;
            caught[part.truth.eDefect].first += out;
            caught[part.truth.eDefect].second += 1;
            EXPECT_TRUE(out) << condition.optics.pszName << ": "
                             << GetDefectName(part.truth.eDefect) << " on part "
                             << part.truth.nNumber << " of seed " << part.truth.nSeed
                             << " measured " << r.dValue << ", band " << low << ".." << high;
        }
        // Only defects that were drawn have an entry, so a kind that never came up prints no line.
        for (const auto& [defect, counts] : caught)
            std::printf("%-36s %-20s caught %d of %d\n", condition.optics.pszName,
                        GetDefectName(defect), counts.first, counts.second);
    }
}

} // namespace
