/*
 * Runs the inspection of one part from the given frames to the final verdict. Inspect times the
 * run and turns an exception into a rejected part through FailedInspection. Measure works on its
 * own copy of the input: it limits the regions, turns the frames as shown, lets the head pattern
 * decide whether a part is there, and only then has the items measured and judges them. Regions
 * and pattern are in shown pixels, so the turning must come before matching and measuring.
 */
#include "Inspection.h"

#include "InspectItems.h"
#include "InspectParts.h"
#include "Sampling.h"
#include "Verdict.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>

namespace {

bool AnyChecked(const SInspectionInput& input, int camera) {
    for (const SItemRule& rule : InspectItemRules()) {
        if (rule.nCamera == camera && IsChecked(input, rule.eItem))
            return true;
    }
    return false;
}

// For cv::flip, 1 mirrors left-right, 0 turns upside down and -1 does both. Without a flip the
// result shares the caller's pixels, so it must not be written to.
cv::Mat AsShown(const cv::Mat& frame, SFrameFlip flip) {
    if (frame.empty() || (!flip.bHorizontal && !flip.bVertical))
        return frame;
    cv::Mat shown;
    cv::flip(frame, shown, flip.bHorizontal ? (flip.bVertical ? -1 : 1) : 0);
    return shown;
}

double CutCoordinate(double value) {
    return std::isfinite(value) ? std::clamp(value, -kMaxRegionCoordinate, kMaxRegionCoordinate)
                                : value; // not a number: the items refuse it
}

// 2000000000 becomes 16777216, so x + width is at most 33554432 and cannot overflow an int.
int CutCoordinate(int value) {
    constexpr int kMax = static_cast<int>(kMaxRegionCoordinate);
    return std::clamp(value, -kMax, kMax);
}

void CutRegions(SInspectRegions& regions) {
    for (SCircleRegion* circle : {&regions.headEdge, &regions.recess}) {
        circle->centre.x = CutCoordinate(circle->centre.x);
        circle->centre.y = CutCoordinate(circle->centre.y);
        circle->dRadius = CutCoordinate(circle->dRadius);
    }
    for (cv::Rect* rect : {&regions.headSide, &regions.shank}) {
        rect->x = CutCoordinate(rect->x);
        rect->y = CutCoordinate(rect->y);
        rect->width = CutCoordinate(rect->width);
        rect->height = CutCoordinate(rect->height);
    }
}

SInspectionResult Measure(const SInspectionInput& given);

} // namespace

// A camera without checked items stays passed, yet bPass is false in every case.
SInspectionResult FailedInspection(const SInspectionInput& input, const std::string& why) {
    SInspectionResult result;
    result.bPartPresent = true;
    result.cameraPass.fill(true);
    for (const SItemRule& rule : InspectItemRules()) {
        if (IsChecked(input, rule.eItem)) {
            SetError(result.items[ItemIndex(rule.eItem)], why);
            result.cameraPass[rule.nCamera] = false;
        }
    }
    result.bPass = false;
    return result;
}

SInspectionResult Inspect(const SInspectionInput& given) {
    const auto start = std::chrono::steady_clock::now();
    SInspectionResult result;
    try {
        result = Measure(given);
    } catch (const std::exception& e) {
        result = FailedInspection(given, std::string("inspection failed: ") + e.what());
    } catch (...) {
        result = FailedInspection(given, "inspection failed");
    }
    // Set after the catch blocks, because they replace the whole result.
    result.dElapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

namespace {

SInspectionResult Measure(const SInspectionInput& given) {
    SInspectionInput input = given; // shares the pixels; only turned frames are new
    CutRegions(input.regions);
    input.headFrame = AsShown(given.headFrame, given.flips[0]);
    input.sideFrame = AsShown(given.sideFrame, given.flips[1]);
    // The frames are turned already; flips left set would describe a turn still to be made.
    input.flips = {};
    SInspectionResult result;
    // The pattern is searched in the head frame, so that frame is needed even when no head item is
    // checked.
    const bool headWanted = AnyChecked(input, 0) || !input.pattern.grey.empty();
    const cv::Mat headGrey = headWanted ? ToGrey(input.headFrame) : cv::Mat();
    SPatternMatch match;
    result.bPartPresent = true;
    if (!input.pattern.grey.empty()) {
        match = FindHeadPattern(headGrey, ToGrey(input.pattern.grey));
        result.dPatternScore = match.bValid ? match.dScore : 0.0;
        result.patternAt = match.topLeft;
        // A minimum that is not finite counts as 0, which a valid match always reaches.
        const double minScore = std::isfinite(input.pattern.dMinScore)
                                    ? std::clamp(input.pattern.dMinScore, 0.0, 100.0)
                                    : 0.0;
        result.bPartPresent = match.bValid && match.dScore >= minScore;
    }
    // Without a part the items stay kNotChecked, and the camera passes and bPass stay false.
    if (result.bPartPresent) {
        if (AnyChecked(input, 0))
            MeasureHeadItems(input, headGrey, match, result.items);
        if (AnyChecked(input, 1) || AnyChecked(input, 2))
            MeasureSideItems(input, result.items);
        result.cameraPass.fill(true);
        for (const SItemRule& rule : InspectItemRules()) {
            SItemResult& item = result.items[ItemIndex(rule.eItem)];
            if (!IsChecked(input, rule.eItem)) {
                item = SItemResult();
                continue;
            }
            // A checked item that was given neither value nor error must not pass unnoticed, so it
            // becomes an error before judging.
            if (!item.bHasValue && item.eVerdict != EVerdict::kError)
                SetError(item, "not measured");
            JudgeValue(rule, input.items[ItemIndex(rule.eItem)], item);
            if (item.eVerdict != EVerdict::kPass)
                result.cameraPass[rule.nCamera] = false;
        }
        result.bPass = result.cameraPass[0] && result.cameraPass[1] && result.cameraPass[2];
    }
    return result;
}

} // namespace
