// The head frame's items: edge circle, roundness, plating, blemishes, recess.
#include "HeadEdge.h"
#include "HeadSurface.h"
#include "InspectItems.h"
#include "InspectParts.h"
#include "InspectReasons.h"
#include "Inspection.h"
#include "Recess.h"
#include "Verdict.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

using E = EInspectItem;

// Hands the item's own rule and slot to SetMeasuredValue. It doesn't test whether the item is
// checked, so callers do that first.
void SetValue(const SInspectionInput& input, E item, double measured, ItemResults& results) {
    SetMeasuredValue(InspectItemRule(item), input.items, measured, results[ItemIndex(item)]);
}

SInspectCircle Circle(cv::Point2d centre, double radius) {
    return SInspectCircle{centre, radius};
}

} // namespace

// The edge is found first because the recess search, the surface and the pattern comparison all
// take its circle. The recess is then searched at most once and shared by the items after it. Each
// item fails on its own, so one error doesn't stop the others from being measured.
void MeasureHeadItems(const SInspectionInput& input, const cv::Mat& headGrey,
                      const SPatternMatch& match, ItemResults& results) {
    const auto checked = [&](E item) { return IsChecked(input, item); };
    // Unchecked items are skipped here, so a shared failure can name several items without testing
    // each one.
    const auto fail = [&](E item, const std::string& why) {
        if (checked(item))
            SetError(results[ItemIndex(item)], why);
    };
    // Must hold every item this function can set: one left out would get no error when the picture
    // is empty.
    const E all[] = {E::kHeadDiameter,     E::kPlating,   E::kRoundness,    E::kSurface1,
                     E::kRecessConcentric, E::kBrokenPin, E::kPluggedRecess};
    if (headGrey.empty()) {
        for (E item : all)
            fail(item, "no head picture");
        return;
    }
    const SHeadEdge edge = FindHeadEdge(headGrey, input.regions.headEdge);
    const SInspectCircle headCircle = Circle(edge.circle.centre, edge.circle.dRadius);
    if (checked(E::kHeadDiameter)) {
        if (edge.bFound) {
            SetValue(input, E::kHeadDiameter, 2.0 * edge.circle.dRadius, results);
            results[ItemIndex(E::kHeadDiameter)].geometry.circles.push_back(headCircle);
        } else {
            fail(E::kHeadDiameter, edge.strWhy);
        }
    }
    if (checked(E::kRoundness)) {
        // A found edge can still lack a roundness: dRoundnessPx starts at -1, so a negative value
        // means none was computed.
        if (!edge.bFound)
            fail(E::kRoundness, edge.strWhy);
        else if (edge.dRoundnessPx < 0)
            fail(E::kRoundness, "head edge seen on too little of its turn");
        else {
            SetValue(input, E::kRoundness, edge.dRoundnessPx, results);
            auto& geometry = results[ItemIndex(E::kRoundness)].geometry;
            geometry.circles.push_back(headCircle);
            geometry.points = edge.points;
        }
    }
    const bool recessWanted = checked(E::kPlating) || checked(E::kSurface1) ||
                              checked(E::kRecessConcentric) || checked(E::kBrokenPin) ||
                              checked(E::kPluggedRecess);
    if (!recessWanted)
        return;
    // Without an edge the circle holds no fit, so a null pointer is passed in its place.
    const SRecess recess =
        FindRecess(headGrey, input.regions.recess, edge.bFound ? &edge.circle : nullptr);
    if (checked(E::kPlating) || checked(E::kSurface1)) {
        // The test is bSearched, not bFound: a search that finds no recess still lets the surface
        // be measured, with nothing left out.
        if (!edge.bFound || !recess.bSearched) {
            // The recess must be left out of the surface: without its region it cannot be.
            const std::string why = !edge.bFound ? edge.strWhy : recess.strWhy;
            fail(E::kPlating, why);
            fail(E::kSurface1, why);
        } else {
            cv::Mat exclude;
            if (recess.bFound) {
                // Grown by 4 px, only about the recess's own pixels (the rest stays empty).
                constexpr int kGrowPx = 4;
                // Same size as darkMask, so it shares the coordinates of recess.box, which is
                // passed along with it below.
                exclude = cv::Mat::zeros(recess.darkMask.size(), CV_8UC1);
                // The point moves the corner out by 4 and the size adds 8, giving 4 px on each
                // side: x 10, width 20 becomes x 6, width 28. The intersection keeps the rectangle
                // inside the mask, as taking a sub-matrix beyond it would throw.
                const cv::Rect near =
                    (cv::boundingRect(recess.darkMask) + cv::Point(-kGrowPx, -kGrowPx) +
                     cv::Size(2 * kGrowPx, 2 * kGrowPx)) &
                    cv::Rect(cv::Point(), recess.darkMask.size());
                // A view into exclude, not a copy, so the dilation writes straight into the full
                // mask.
                cv::Mat into = exclude(near);
                // A 9 x 9 element reaches 4 px from its centre, so its size must change together
                // with kGrowPx.
                cv::dilate(recess.darkMask(near), into,
                           cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
            }
            const double headArea = CV_PI * edge.circle.dRadius * edge.circle.dRadius;
            // The smallest blemish area scales with the head's area but never drops below 6
            // pixels, so single noisy pixels on a small head don't count.
            const SHeadSurface surface =
                InspectHeadSurface(headGrey, edge.circle, exclude, recess.box, kBlemishMinStepGrey,
                                   std::max(6.0, kBlemishMinShareOfHead * headArea));
            if (!surface.bValid) {
                fail(E::kPlating, surface.strWhy);
                fail(E::kSurface1, surface.strWhy);
            } else {
                if (checked(E::kPlating)) {
                    SetValue(input, E::kPlating, surface.dMeanGrey, results);
                    // The 3 px match kEdgeMarginPx in HeadSurface.cpp, so the circle shows the
                    // disc searched for blemishes; the grey itself is averaged over a smaller one.
                    results[ItemIndex(E::kPlating)].geometry.circles.push_back(
                        Circle(edge.circle.centre, edge.circle.dRadius - 3));
                }
                if (checked(E::kSurface1)) {
                    // No blemishes is a valid measurement of 0, not a failure.
                    SetValue(input, E::kSurface1, static_cast<double>(surface.blemishes.size()),
                             results);
                    for (const SBlemish& b : surface.blemishes)
                        results[ItemIndex(E::kSurface1)].geometry.circles.push_back(
                            Circle(b.centre, b.dRadiusPx + 2));
                }
            }
        }
    }
    if (checked(E::kRecessConcentric)) {
        if (!edge.bFound)
            fail(E::kRecessConcentric, edge.strWhy);
        else if (!recess.bFound)
            fail(E::kRecessConcentric, recess.strWhy);
        else {
            // Straight distance between the two centres in pixels: an offset of (3, 4) gives 5.
            const cv::Point2d d = recess.centre - edge.circle.centre;
            SetValue(input, E::kRecessConcentric, std::hypot(d.x, d.y), results);
            auto& geometry = results[ItemIndex(E::kRecessConcentric)].geometry;
            geometry.points = {edge.circle.centre, recess.centre};
            geometry.lines.push_back({edge.circle.centre, recess.centre});
        }
    }
    if (!checked(E::kBrokenPin) && !checked(E::kPluggedRecess))
        return;
    const bool taught = !input.pattern.grey.empty() && match.bValid;
    SRecessComparison comparison;
    if (taught && edge.bFound) {
        comparison = CompareRecess(headGrey, recess, edge.circle, input.pattern.grey, match.topLeft,
                                   input.regions.recess);
    }
    // Without a found recess the taught region is drawn instead, so the result still shows where
    // the recess was expected.
    const SInspectCircle recessCircle =
        Circle(recess.bFound ? recess.centre : input.regions.recess.centre,
               recess.bFound ? recess.dExtentPx : input.regions.recess.dRadius);
    // A correlation of 1 gives 0 percent, 0.98 gives sqrt(0.04), so 20, and -1 gives 200. The
    // clamp keeps rounding slightly above 1 from putting a negative number under the root.
    if (checked(E::kBrokenPin)) {
        if (!taught)
            fail(E::kBrokenPin, reason::kNoPattern);
        else if (!edge.bFound)
            fail(E::kBrokenPin, edge.strWhy);
        else if (!comparison.bValid)
            fail(E::kBrokenPin, comparison.strWhy);
        else {
            // The normalised pictures' RMS difference: sqrt(2 (1 - r)), in percent.
            SetValue(input, E::kBrokenPin,
                     100.0 *
                         std::sqrt(2.0 * (1.0 - std::clamp(comparison.dCorrelation, -1.0, 1.0))),
                     results);
            results[ItemIndex(E::kBrokenPin)].geometry.circles.push_back(recessCircle);
        }
    }
    if (checked(E::kPluggedRecess)) {
        // With a pattern only the comparison counts: if it fails, the item fails rather than
        // falling back to the outline measure.
        if (taught && edge.bFound && comparison.bValid) {
            SetValue(input, E::kPluggedRecess, comparison.dFilledPercent, results);
        } else if (!taught && edge.bFound && recess.bSearched) {
            // No pattern: a recess that is not there at all counts as filled.
            SetValue(input, E::kPluggedRecess, FilledShareOfOutline(headGrey, recess), results);
        } else {
            // The recess's own reason is reached only with an edge, no pattern and no completed
            // search.
            fail(E::kPluggedRecess, !edge.bFound                   ? edge.strWhy
                                    : !comparison.bValid && taught ? comparison.strWhy
                                                                   : recess.strWhy);
        }
        // Serves both ways of measuring above, and draws nothing for an item left without a value.
        if (results[ItemIndex(E::kPluggedRecess)].bHasValue)
            results[ItemIndex(E::kPluggedRecess)].geometry.circles.push_back(recessCircle);
    }
}
