/*
 * Supplies the inspection tests with simulated parts and matching inputs. A part's truth is drawn
 * from seed, number and options, both views are rendered from it, and noise is added last, so the
 * truth describes the pictures exactly up to that noise. The regions are fixed and shared by all
 * parts, while the head pattern is cut from a separately rendered view that gets no noise.
 */
#include "SimulatedLot.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

SLotPart DrawLotPart(std::uint32_t seed, std::int64_t number, const SPartOptions& options) {
    SLotPart part;
    part.truth = DrawPartTruth(seed, number, options);
    RenderHeadView(part.truth, part.head);
    RenderSideView(part.truth, part.side);
    // Each part takes two neighbouring seeds, the even offset for the head and the odd one for the
    // side: part 5 uses +10 and +11, part 6 +12 and +13.
    const std::uint64_t noise = seed * 1000003ull + static_cast<std::uint64_t>(number) * 2;
    AddPictureNoise(part.head, noise, options.dNoise);
    AddPictureNoise(part.side, noise + 1, options.dNoise);
    return part;
}

SInspectRegions LotRegions() {
    SInspectRegions regions;
    regions.headEdge = {{320, 240}, 150}; // the edge lies 120..180 px from (320, 240)
    regions.recess = {{320, 240}, 110};   // the recess lies within 100 px of it
    // The second corner is exclusive, so this covers columns 60 to 230 and overlaps the shank
    // region in columns 170 to 230.
    regions.headSide = cv::Rect(cv::Point(60, 50), cv::Point(231, 449));
    regions.shank = cv::Rect(cv::Point(170, 140), cv::Point(616, 363));
    return regions;
}

SHeadPatternInput LotPattern(std::uint32_t seed, double minScore, const SPartOptions& options) {
    const SPartTruth truth = DrawPartTruth(seed, 1, options);
    cv::Mat view, grey;
    RenderHeadView(truth, view);
    cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    SHeadPatternInput pattern;
    const cv::Point corner(cvRound(truth.headCentrePx.x) - 160,
                           cvRound(truth.headCentrePx.y) - 160);
    // A 320 px square around the head's true centre. It must lie wholly inside the view, or OpenCV
    // throws. The clone gives the pattern its own pixels instead of a window into the whole view.
    pattern.grey = grey(cv::Rect(corner, cv::Size(320, 320))).clone();
    pattern.dMinScore = minScore;
    return pattern;
}

SInspectionInput CheckEverything(const SLotPart& part, double pixelSize) {
    SInspectionInput input;
    // Assigning a cv::Mat shares its pixels, so drawing into the part's pictures afterwards would
    // change this input too.
    input.headFrame = part.head;
    input.sideFrame = part.side;
    for (SItemSetting& item : input.items) {
        item.bCheck = true;
        item.dMin = -1e9;
        item.dMax = 1e9;
        item.dScale = pixelSize;
    }
    input.regions = LotRegions();
    return input;
}

double TrueItemValue(const SPartTruth& t, EInspectItem item) {
    switch (item) {
    case EInspectItem::kHeadDiameter:
        return t.headDiameter.mm;
    case EInspectItem::kPlating:
        return t.platingGrey;
    case EInspectItem::kRoundness:
        return t.headRoundness.mm;
    case EInspectItem::kRecessConcentric:
        return t.recessOffset.mm;
    case EInspectItem::kHeadHeight:
        return t.headHeight.mm;
    case EInspectItem::kHeadWidth:
        return t.headWidth.mm;
    case EInspectItem::kLengthUnderHead:
        return t.underHeadLength.mm;
    case EInspectItem::kTotalLength:
        return t.totalLength.mm;
    case EInspectItem::kThreadMajor:
        return t.threadMajor.mm;
    case EInspectItem::kTailShape:
        return t.tailPointLength.mm;
    default:
        // NaN compares unequal even to itself, so callers have to test for it with isnan.
        return std::nan("");
    }
}
