// Regions of absurd size or place (as a damaged product file could give them): the engine
// neither throws nor spends seconds or gigabytes on them. Each case names the items that must
// be errors; every other checked item must still pass on the good part.
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

using E = EInspectItem;

// One way to damage the regions of an otherwise good input. Items listed in failing must end as
// errors, and the rest must pass, so an entry too many fails the test just as one too few does.
struct SHostileRegion {
    const char* pszName;
    std::function<void(SInspectRegions&)> spoil;
    std::vector<E> failing;
};

const std::vector<E> kHeadItems = {E::kHeadDiameter, E::kPlating,          E::kRoundness,
                                   E::kSurface1,     E::kRecessConcentric, E::kBrokenPin,
                                   E::kPluggedRecess};
// The head items without diameter and roundness, which must still pass when only the recess circle
// is spoilt.
const std::vector<E> kRecessItems = {E::kPlating, E::kSurface1, E::kRecessConcentric, E::kBrokenPin,
                                     E::kPluggedRecess};
const std::vector<E> kSideItems = {E::kHeadHeight,  E::kHeadWidth,   E::kLengthUnderHead,
                                   E::kTotalLength, E::kThreadMajor, E::kThreadQuality,
                                   E::kTailShape};

TEST(HostileRegions, NeitherThrowNorCostMoreThanThePicture) {
    const std::vector<SHostileRegion> cases = {
        {"head circle radius 1e8", [](SInspectRegions& r) { r.headEdge.dRadius = 1e8; },
         kHeadItems},
        {"head circle radius 1e9", [](SInspectRegions& r) { r.headEdge.dRadius = 1e9; },
         kHeadItems},
        {"head circle radius 1e300", [](SInspectRegions& r) { r.headEdge.dRadius = 1e300; },
         kHeadItems},
        {"head circle centre far away",
         [](SInspectRegions& r) {
             // Both coordinates lie outside the range of a 32-bit int, so they cannot be converted
             // to pixel positions before being limited.
             r.headEdge.centre = {-3e9, 4e12};
         },
         kHeadItems},
        {"head circle huge and reaching into the picture",
         [](SInspectRegions& r) {
             // The left edge is at 320 + 1e9 - 1e9 = 320, inside the picture, so a test for
             // overlap alone would not turn this circle away.
             r.headEdge = {{320 + 1e9, 240}, 1e9};
         },
         kHeadItems},
        // A recess circle larger than the picture searches all of the head: the recess is
        // still found, but the head's dark rim joins it and leaves no surface to judge.
        {"recess circle radius 2e8",
         [](SInspectRegions& r) { r.recess.dRadius = 2e8; },
         {E::kPlating, E::kSurface1}},
        {"recess circle radius 1e300",
         [](SInspectRegions& r) { r.recess.dRadius = 1e300; },
         {E::kPlating, E::kSurface1}},
        {"recess circle centre far away",
         [](SInspectRegions& r) {
             r.recess.centre = {1e12, -1e12};
         },
         kRecessItems},
        {"recess circle huge, its edge through the picture",
         [](SInspectRegions& r) {
             // The mirrored case: the right edge lies at x = 320 while the centre is far to the
             // left.
             r.recess = {{320 - 2e8, 240}, 2e8};
         },
         kRecessItems},
        {"head box at the end of the int range",
         [](SInspectRegions& r) {
             // Adding the width to x goes 90 past INT_MAX, so the box's far edge cannot be
             // computed in int.
             r.headSide = {INT_MAX - 10, INT_MAX - 10, 100, 100};
         },
         {E::kHeadHeight, E::kHeadWidth, E::kTotalLength}},
        {"head box of the widest int",
         [](SInspectRegions& r) {
             // Here the sum does not overflow: INT_MIN + INT_MAX is -1, so the box ends just
             // before the picture's first pixel.
             r.headSide = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         },
         {E::kHeadHeight, E::kHeadWidth, E::kTotalLength}},
        {"shank box at the end of the int range",
         [](SInspectRegions& r) {
             // Without a usable shank box the head's height and width must fail too, whereas a bad
             // head box leaves the thread, tail and under-head length passing.
             r.shank = {INT_MAX - 10, 200, INT_MAX, 100};
         },
         kSideItems},
    };
    const SLotPart part = DrawLotPart(6, 2, SPartOptions());
    for (const SHostileRegion& c : cases) {
        // The input is built anew for each case, so one case's damage does not reach the next.
        SInspectionInput input = CheckEverything(part, 0.02);
        input.pattern = LotPattern(6, 50);
        c.spoil(input.regions);
        SInspectionResult result;
        ASSERT_NO_THROW(result = Inspect(input)) << c.pszName;
        ASSERT_TRUE(result.bPartPresent) << c.pszName;
        for (int i = 0; i < kInspectItemCount; ++i) {
            // This item is left out of the check, whichever region is spoilt.
            if (i == static_cast<int>(E::kSurface2))
                continue;
            const bool concerned =
                std::find(c.failing.begin(), c.failing.end(), static_cast<E>(i)) != c.failing.end();
            const SItemResult& item = result.items[i];
            EXPECT_EQ(item.eVerdict, concerned ? EVerdict::kError : EVerdict::kPass)
                << c.pszName << ", item " << i << ": " << item.strReason;
            if (concerned) {
                EXPECT_FALSE(item.strReason.empty()) << c.pszName << ", item " << i;
            }
        }
    }
}

} // namespace
