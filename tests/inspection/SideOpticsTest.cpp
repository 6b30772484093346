// The side view's items on pictures as real optics give them: sharp, blurred with noise, and
// blurred with strong noise and uneven light; each with the axis lying exactly along the rows,
// turned by half a degree either way (where interpolation between pixels shows most) and
// turned as the parts come. Per item and condition the bias, rms and worst error against the
// truth are printed and held against the goals; then, per condition, bands at +-3 sigma of the
// good parts must pass every good part and reject every seeded side defect by its own item.
#include "DegradedSide.h"
#include "InspectItems.h"
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using E = EInspectItem;

// Scale handed to every length item, in mm per pixel. The tests divide each result by it again, so
// errors and goals are compared in pixels.
constexpr double kPixelMm = 0.02;

// Ties an inspection item to its printed name and to the function that reads its true length, in
// pixels, out of a part's truth.
struct SSideItem {
    E eItem;
    const char* pszWhat;
    std::function<double(const SPartTruth&)> truthPx;
};

// The length items under test. The list is built once and handed out by reference; its order fixes
// the slots of the sums in the first test. Thread quality is not here because it has no true
// length to compare with; SideInput switches it on separately.
const std::vector<SSideItem>& SideItems() {
    static const std::vector<SSideItem> items = {
        {E::kHeadHeight, "head height", [](const SPartTruth& t) { return t.headHeight.px; }},
        {E::kHeadWidth, "head width", [](const SPartTruth& t) { return t.headWidth.px; }},
        {E::kLengthUnderHead, "length under head",
         [](const SPartTruth& t) { return t.underHeadLength.px; }},
        {E::kTotalLength, "total length", [](const SPartTruth& t) { return t.totalLength.px; }},
        {E::kThreadMajor, "thread major", [](const SPartTruth& t) { return t.threadMajor.px; }},
        {E::kTailShape, "tail point length",
         [](const SPartTruth& t) { return t.tailPointLength.px; }},
    };
    return items;
}

// The goals per condition: |bias| and worst error of every item (all are lengths), px.
struct SConditionGoal {
    SSideCondition condition;
    // Limit on the mean error over the parts of one angle, taken without its sign.
    double dMaxBias;
    // Limit on the largest single error, so one bad part is enough to exceed it.
    double dMaxWorst;
};

// The position in this list matters: it goes into the seed of each picture, and the shank test at
// the end picks entry 1. Reordering the list changes the pictures and that test's condition.
const std::vector<SConditionGoal>& Conditions() {
    static const std::vector<SConditionGoal> conditions = {
        {{"sharp", 0, 0, 0}, 0.1, 0.3},
        {{"blur 1.0 + noise 3", 1.0, 3, 0}, 0.1, 0.3},
        {{"blur 1.8 + noise 8 + gradient 20%", 1.8, 8, 0.2}, 0.2, 1.0},
    };
    return conditions;
}

// The flag says whether the angle that follows is imposed on the part. In the last entry it is
// false, so the 0 there is not used as an angle and the part keeps the turn it was drawn with.
const std::vector<SSideAngle>& Angles() {
    static const std::vector<SSideAngle> angles = {{"0 deg", true, 0.0},
                                                   {"+0.5 deg", true, 0.5},
                                                   {"-0.5 deg", true, -0.5},
                                                   {"turned", false, 0}};
    return angles;
}

// Builds an input for a side picture alone; the head frame stays empty. The limits of +-1e9 are
// wide open so that the tests can read the measured values without a band interfering. Thread
// quality gets no pixel scale, since it is not a length.
SInspectionInput SideInput(const cv::Mat& side) {
    SInspectionInput input;
    input.sideFrame = side;
    input.regions = LotRegions();
    for (const SSideItem& item : SideItems()) {
        SItemSetting& setting = input.items[static_cast<int>(item.eItem)];
        setting.bCheck = true;
        setting.dMin = -1e9;
        setting.dMax = 1e9;
        setting.dScale = kPixelMm;
    }
    SItemSetting& quality = input.items[static_cast<int>(E::kThreadQuality)];
    quality.bCheck = true;
    quality.dMin = -1e9;
    quality.dMax = 1e9;
    return input;
}

// Packs the three numbers into separate bit ranges: condition in the lowest 8 bits, part number
// from bit 8, seed from bit 40. Seed 31, part 2, condition 1 gives 31 * 2^40 + 513. Pictures get
// distinct seeds as long as the condition stays below 256 and the number is not negative and below
// 2^32.
std::uint64_t PictureSeed(std::uint32_t seed, std::int64_t number, size_t condition) {
    return (static_cast<std::uint64_t>(seed) << 40) ^ (static_cast<std::uint64_t>(number) << 8) ^
           condition;
}

// Measures the same part numbers under every condition and angle. The angle is not part of the
// picture seed, so the four angles of a part share one seed and their rows differ by the turn
// rather than by another draw.
TEST(SideOptics, EveryLengthStaysNearItsTruthUnderEachCondition) {
    // This OpenCV setting holds for the whole process, so it also applies to tests that run later
    // in it.
    cv::setNumThreads(1);
    constexpr int kParts = 40; // per condition and angle
    const std::vector<SSideItem>& items = SideItems();
    for (size_t c = 0; c < Conditions().size(); ++c) {
        const SConditionGoal& goal = Conditions()[c];
        std::printf("\n%s\n%-18s %-9s %8s %8s %8s\n", goal.condition.pszName, "item", "angle",
                    "bias", "rms", "worst");
        for (const SSideAngle& angle : Angles()) {
            // One zeroed slot per item, made anew for each angle, so every printed row covers
            // exactly kParts parts.
            std::vector<double> sum(items.size()), squares(items.size()), worst(items.size());
            for (int number = 1; number <= kParts; ++number) {
                const std::uint32_t seed = 31;
                const SPartTruth truth = SideTruth(seed, number, SPartOptions(), angle);
                const SInspectionResult result = Inspect(SideInput(
                    DegradedSideView(truth, goal.condition, PictureSeed(seed, number, c))));
                for (size_t i = 0; i < items.size(); ++i) {
                    const SItemResult& item = result.items[static_cast<int>(items[i].eItem)];
                    // Without a value there is nothing meaningful to add to the sums, so the test
                    // stops here and names the reason.
                    ASSERT_TRUE(item.bHasValue) << items[i].pszWhat << " " << goal.condition.pszName
                                                << " " << angle.pszName << ": " << item.strReason;
                    // Positive when the item measures too long: 6.004 mm / 0.02 = 300.2 px against
                    // a truth of 300.0 px gives +0.2.
                    const double error = item.dValue / kPixelMm - items[i].truthPx(truth);
                    sum[i] += error;
                    squares[i] += error * error;
                    // The sum keeps the sign and this does not: errors of +0.2 and -0.2 leave a
                    // bias of 0 but a worst of 0.2.
                    worst[i] = std::max(worst[i], std::abs(error));
                }
            }
            for (size_t i = 0; i < items.size(); ++i) {
                const double bias = sum[i] / kParts;
                std::printf("%-18s %-9s %8.3f %8.3f %8.3f\n", items[i].pszWhat, angle.pszName, bias,
                            std::sqrt(squares[i] / kParts), worst[i]);
                // Only bias and worst error are held against goals; the rms is printed for
                // information.
                EXPECT_LE(std::abs(bias), goal.dMaxBias)
                    << items[i].pszWhat << ", " << goal.condition.pszName << ", " << angle.pszName;
                EXPECT_LE(worst[i], goal.dMaxWorst)
                    << items[i].pszWhat << ", " << goal.condition.pszName << ", " << angle.pszName;
            }
        }
    }
}

// Works in three steps per condition: measure good parts with open limits, turn their spread into
// bands, then inspect defective parts with those bands. Good parts come from seed 41 and defective
// ones from seed 43.
TEST(SideOptics, GoodPartsPassAndSideDefectsAreCaughtUnderEachCondition) {
    cv::setNumThreads(1);
    constexpr int kGood = 150, kDefective = 60;
    // The one item that has to reject each kind of defect. The lookup below uses at(), which
    // throws for a kind missing here, so this map and options.defectKinds must list the same
    // kinds.
    const std::map<EPartDefect, E> meantFor = {
        {EPartDefect::kDamagedThread, E::kThreadQuality},
        {EPartDefect::kShort, E::kLengthUnderHead},
        {EPartDefect::kLong, E::kLengthUnderHead},
        {EPartDefect::kWrongHeadSize, E::kHeadWidth},
        {EPartDefect::kMissingTailPoint, E::kTailShape},
    };
    const SSideAngle turned{"turned", false, 0};
    for (size_t c = 0; c < Conditions().size(); ++c) {
        const SSideCondition& condition = Conditions()[c].condition;
        // Bands at +-3 sigma of the good parts.
        std::vector<SInspectionResult> good;
        for (int number = 1; number <= kGood; ++number) {
            const SPartTruth truth = SideTruth(41, number, SPartOptions(), turned);
            good.push_back(
                Inspect(SideInput(DegradedSideView(truth, condition, PictureSeed(41, number, c)))));
        }
        // A template without a picture: it carries the checks, regions and bands, and each
        // defective part copies it and puts in its own frame.
        SInspectionInput banded = SideInput(cv::Mat());
        for (int i = 0; i < kInspectItemCount; ++i) {
            if (!banded.items[i].bCheck)
                continue;
            double sum = 0, squares = 0;
            for (const SInspectionResult& r : good) {
                ASSERT_TRUE(r.items[i].bHasValue)
                    << InspectItemRules()[i].pszName << " " << condition.pszName << ": "
                    << r.items[i].strReason;
                sum += r.items[i].dValue;
            }
            const double mean = sum / kGood;
            for (const SInspectionResult& r : good)
                squares += (r.items[i].dValue - mean) * (r.items[i].dValue - mean);
            // Sample deviation, hence the division by one less than the count. A mean of 6.00 with
            // a sigma of 0.01 gives a band of 5.97 to 6.03.
            const double sigma = std::sqrt(squares / (kGood - 1));
            banded.items[i].dMin = mean - 3 * sigma;
            banded.items[i].dMax = mean + 3 * sigma;
        }
        SPartOptions options;
        options.dDefectRate = 1.0;
        options.defectKinds = {EPartDefect::kDamagedThread, EPartDefect::kShort, EPartDefect::kLong,
                               EPartDefect::kWrongHeadSize, EPartDefect::kMissingTailPoint};
        std::map<EPartDefect, int> seen, caught;
        for (int number = 1; number <= kDefective; ++number) {
            const SPartTruth truth = SideTruth(43, number, options, turned);
            SInspectionInput input = banded;
            input.sideFrame = DegradedSideView(truth, condition, PictureSeed(43, number, c));
            const SInspectionResult result = Inspect(input);
            const E item = meantFor.at(truth.eDefect);
            // Only the item meant for the defect is looked at, so a rejection by another item does
            // not count. Nor does any verdict other than too small or too large.
            const EVerdict verdict = result.items[static_cast<int>(item)].eVerdict;
            const bool rejected = verdict == EVerdict::kTooSmall || verdict == EVerdict::kTooLarge;
            ++seen[truth.eDefect];
            // Adds 0 or 1. The entry is created even when nothing was rejected, so a kind that is
            // never caught still prints as 0 out of its count.
            caught[truth.eDefect] += rejected;
            EXPECT_TRUE(rejected) << GetDefectName(truth.eDefect) << " part " << number << ", "
                                  << condition.pszName << ": " << InspectItemRule(item).pszName
                                  << " = " << result.items[static_cast<int>(item)].dValue << " "
                                  << result.items[static_cast<int>(item)].strReason;
        }
        std::printf("%s: ", condition.pszName);
        for (const auto& [kind, count] : seen)
            std::printf("%s %d/%d  ", GetDefectName(kind), caught[kind], count);
        std::printf("\n");
        // Every kind has to turn up among the drawn parts; otherwise one could go untested without
        // notice.
        EXPECT_EQ(seen.size(), meantFor.size()) << condition.pszName;
    }
}

} // namespace

// Without a head region the searched area is the shank's, whose border cuts the head off at a
// slant when the part is turned: the underside must still be found from inside the head on each
// row, not from the cut.
TEST(SideOptics, ShankItemsHoldWhenTheShankRegionCutsTheHeadOff) {
    // Both signs are tried, so the region's border crosses the head at a slant in either
    // direction.
    for (double angle : {-4.0, -1.5, 1.5, 4.0}) {
        const SSideAngle turned{"fixed", true, angle};
        const SPartTruth truth = SideTruth(47, 3, SPartOptions(), turned);
        SInspectionInput input = SideInput(DegradedSideView(truth, Conditions()[1].condition, 7));
        // The empty rectangle stands for a product without a head region.
        input.regions.headSide = cv::Rect();
        const SInspectionResult result = Inspect(input);
        // Converts an item's result back to pixels. It uses EXPECT because gtest's ASSERT macros
        // can only return from void functions; after a missing value the comparison still runs.
        const auto value = [&](E item) {
            const SItemResult& r = result.items[static_cast<int>(item)];
            EXPECT_TRUE(r.bHasValue) << angle << " deg: " << r.strReason;
            return r.dValue / kPixelMm;
        };
        EXPECT_NEAR(value(E::kLengthUnderHead), truth.underHeadLength.px, 0.3) << angle << " deg";
        EXPECT_NEAR(value(E::kThreadMajor), truth.threadMajor.px, 0.3) << angle << " deg";
        EXPECT_NEAR(value(E::kTailShape), truth.tailPointLength.px, 0.3) << angle << " deg";
    }
}
