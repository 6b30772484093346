// Regions and a pattern that miss a good part, as a fresh product's regions do: every item that
// cannot be measured gives the reason that names what to teach, and the items of the regions
// that fit still pass.
#include "InspectReasons.h"
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

using E = EInspectItem;

// One misfit of regions or pattern and the items it must turn into errors. Unlike a full list, the
// map may name just some of the affected items; the loop at the end of the test decides what is
// asked of the others.
struct SMisfit {
    const char* pszName;
    std::function<void(SInspectionInput&)> spoil;
    std::map<E, std::vector<const char*>> reasons; // an item's reason is one of these
};

// Three reasons are accepted for a misplaced head circle, because the search may fail at different
// stages: no edge found, an edge that is no circle, or a circle outside. Cases that can end in
// just one way name that reason alone.
const std::vector<const char*> kC0 = {reason::kHeadEdgeNotFound, reason::kHeadEdgeNotCircle,
                                      reason::kHeadCircleOutside};
const std::vector<const char*> kC1 = {reason::kRecessNotFound};

TEST(MisfitRegions, EveryItemThatCannotBeMeasuredSaysWhatToTeach) {
    const std::vector<SMisfit> cases = {
        {"C0 in a corner of the picture, on the background",
         [](SInspectionInput& in) {
             // The circle covers 20 to 100 px in both directions, so it lies fully inside the
             // picture and cannot be refused for its position alone.
             in.regions.headEdge = {{60, 60}, 40};
         },
         {{E::kHeadDiameter, kC0},
          {E::kRoundness, kC0},
          {E::kPlating, kC0},
          {E::kSurface1, kC0},
          {E::kRecessConcentric, kC0},
          {E::kBrokenPin, kC0},
          {E::kPluggedRecess, kC0}}},
        {"a fresh product's C0: 60 px about the picture's centre, inside the head's rim",
         [](SInspectionInput& in) {
             in.regions.headEdge = {{320, 240}, 60};
         },
         {{E::kHeadDiameter, kC0}, {E::kRoundness, kC0}}},
        {"C0 wholly outside the picture",
         [](SInspectionInput& in) {
             // The circle's right edge is at -400 + 100 = -300, so no part of it touches the
             // picture.
             in.regions.headEdge = {{-400, 240}, 100};
         },
         {{E::kHeadDiameter, {reason::kHeadCircleOutside}},
          {E::kPluggedRecess, {reason::kHeadCircleOutside}}}},
        {"C0 of no size",
         [](SInspectionInput& in) { in.regions.headEdge.dRadius = 0; },
         {{E::kHeadDiameter, {reason::kHeadCircleEmpty}},
          {E::kRoundness, {reason::kHeadCircleEmpty}}}},
        {"C1 on the head's surface beside the recess",
         [](SInspectionInput& in) {
             // The centre is 80 px across and 60 px down from the picture's centre, which makes
             // 100 px, so the 12 px circle stays well clear of the middle.
             in.regions.recess = {{400, 300}, 12};
         },
         {{E::kRecessConcentric, kC1}, {E::kBrokenPin, kC1}, {E::kPluggedRecess, kC1}}},
        {"C1 of no size",
         [](SInspectionInput& in) { in.regions.recess.dRadius = 0; },
         {{E::kRecessConcentric, {reason::kRecessCircleEmpty}}}},
        {"no head pattern taught",
         [](SInspectionInput& in) { in.pattern = SHeadPatternInput(); },
         {{E::kBrokenPin, {reason::kNoPattern}}}},
        {"CCD2 region on the background below the screw",
         [](SInspectionInput& in) { in.regions.headSide = cv::Rect(60, 400, 170, 70); },
         {{E::kHeadHeight, {reason::kHeadNotInRegion}},
          {E::kHeadWidth, {reason::kHeadNotInRegion}},
          {E::kTotalLength, {reason::kHeadNotInRegion}}}},
        {"CCD3 region on the background below the screw",
         [](SInspectionInput& in) { in.regions.shank = cv::Rect(170, 400, 446, 70); },
         {{E::kLengthUnderHead, {reason::kShankNotInRegion}},
          {E::kTotalLength, {reason::kShankNotInRegion}},
          {E::kThreadMajor, {reason::kShankNotInRegion}},
          {E::kThreadQuality, {reason::kShankNotInRegion}},
          {E::kTailShape, {reason::kShankNotInRegion}}}},
        {"both side regions on the background",
         [](SInspectionInput& in) {
             // The boxes sit side by side in rows 400 to 469. With both empty, the reasons change
             // from the part not being in one region to no part at all, and the total length
             // reports the shank region's reason; with only the head region misplaced it reports
             // the head's.
             in.regions.headSide = cv::Rect(0, 400, 300, 70);
             in.regions.shank = cv::Rect(300, 400, 300, 70);
         },
         {{E::kHeadHeight, {reason::kNoPartInHeadRegion}},
          {E::kHeadWidth, {reason::kNoPartInHeadRegion}},
          {E::kLengthUnderHead, {reason::kNoPartInShankRegion}},
          {E::kTotalLength, {reason::kNoPartInShankRegion}},
          {E::kThreadMajor, {reason::kNoPartInShankRegion}},
          {E::kThreadQuality, {reason::kNoPartInShankRegion}},
          {E::kTailShape, {reason::kNoPartInShankRegion}}}},
        {"CCD3 region of no size",
         [](SInspectionInput& in) { in.regions.shank = cv::Rect(170, 140, 0, 0); },
         {{E::kLengthUnderHead, {reason::kShankRegionUnusable}},
          {E::kTailShape, {reason::kShankRegionUnusable}}}},
    };
    // A single good part serves all cases, so the misfit is the only thing that differs between
    // them.
    const SLotPart part = DrawLotPart(6, 2, SPartOptions());
    for (const SMisfit& c : cases) {
        SCOPED_TRACE(c.pszName);
        SInspectionInput input = CheckEverything(part, 0.02);
        input.pattern = LotPattern(6, 50);
        c.spoil(input);
        const SInspectionResult result = Inspect(input);
        // The part must count as present even when both side regions show only background;
        // otherwise the reasons below would not be about the regions.
        ASSERT_TRUE(result.bPartPresent);
        for (const auto& [item, allowed] : c.reasons) {
            const SItemResult& r = result.items[static_cast<int>(item)];
            EXPECT_EQ(r.eVerdict, EVerdict::kError) << "item " << static_cast<int>(item);
            // Matching any one of the allowed reasons is enough.
            EXPECT_NE(std::find_if(allowed.begin(), allowed.end(),
                                   [&](const char* a) { return r.strReason == a; }),
                      allowed.end())
                << "item " << static_cast<int>(item) << ": " << r.strReason;
        }
        // An item of a region that fits is not taken down with the others.
        for (int i = 0; i < kInspectItemCount; ++i) {
            const E item = static_cast<E>(i);
            if (item == E::kSurface2 || c.reasons.count(item))
                continue;
            // Tells whether item i belongs to the same camera view as the case. Items up to
            // kPluggedRecess count as head items and later ones as side items, so the order of the
            // enum matters. The map is sorted, so its first key stands for the whole case, and a
            // case must not mix items of both views. For a shank case the first key lies after
            // kPluggedRecess, so item 0 is of the other view and has to pass.
            const bool sameFrame = (i <= static_cast<int>(E::kPluggedRecess)) ==
                                   (c.reasons.begin()->first <= E::kPluggedRecess);
            // Unlisted items of the same view are not judged, since a misplaced region may or may
            // not affect them; the 60 px head circle, for example, names only diameter and
            // roundness.
            if (!sameFrame) {
                EXPECT_EQ(result.items[i].eVerdict, EVerdict::kPass)
                    << "item " << i << ": " << result.items[i].strReason;
            }
        }
    }
}

} // namespace
