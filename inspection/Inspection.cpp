/*
 * Runs one inspection from raw frames to verdict. The frames are first turned as the operator sees
 * them, then the head pattern decides whether a part is there; only then are the head and side
 * items measured and judged against their limits. Measuring must come before judging, as both work
 * on the same result array.
 */
#include "Inspection.h"

#include "InspectItems.h"
#include "InspectParts.h"
#include "Sampling.h"
#include "Verdict.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

bool AnyChecked(const SInspectionInput& input, int camera) {
    for (const SItemRule& rule : InspectItemRules()) {
        if (rule.nCamera == camera && IsChecked(input, rule.eItem))
            return true;
    }
    return false;
}

// Without a flip the returned picture shares the caller's pixels, so it must not be written to.
cv::Mat AsShown(const cv::Mat& frame, SFrameFlip flip) {
    if (frame.empty() || (!flip.bHorizontal && !flip.bVertical))
        return frame;
    cv::Mat shown;
    // OpenCV's codes: 1 mirrors left-right, 0 turns upside down, -1 does both.
    cv::flip(frame, shown, flip.bHorizontal ? (flip.bVertical ? -1 : 1) : 0);
    return shown;
}

} // namespace

SInspectionResult Inspect(const SInspectionInput& given) {
    const auto start = std::chrono::steady_clock::now();
    SInspectionInput input = given; // shares the pixels; only turned frames are new
    input.headFrame = AsShown(given.headFrame, given.flips[0]);
    input.sideFrame = AsShown(given.sideFrame, given.flips[1]);
    // The frames are now as shown; cleared flips keep them from being turned twice.
    input.flips = {};
    SInspectionResult result;
    const bool headWanted = AnyChecked(input, 0) || !input.pattern.grey.empty();
    const cv::Mat headGrey = headWanted ? ToGrey(input.headFrame) : cv::Mat();
    SPatternMatch match;
    result.bPartPresent = true;
    if (!input.pattern.grey.empty()) {
        match = FindHeadPattern(headGrey, ToGrey(input.pattern.grey));
        result.dPatternScore = match.bValid ? match.dScore : 0.0;
        result.patternAt = match.topLeft;
        // A minimum that is not finite counts as 0, and 150 becomes 100, so a perfect score can
        // still pass.
        const double minScore = std::isfinite(input.pattern.dMinScore)
                                    ? std::clamp(input.pattern.dMinScore, 0.0, 100.0)
                                    : 0.0;
        result.bPartPresent = match.bValid && match.dScore >= minScore;
    }
    // Without a part the items stay not checked, and bPass and every cameraPass stay false.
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
            // A checked item that no step filled becomes an error, so it cannot pass unnoticed.
            if (!item.bHasValue && item.eVerdict != EVerdict::kError)
                SetError(item, "not measured");
            JudgeValue(rule, input.items[ItemIndex(rule.eItem)], item);
            // Errors fail the camera just as values outside the limits do.
            if (item.eVerdict != EVerdict::kPass)
                result.cameraPass[rule.nCamera] = false;
        }
        result.bPass = result.cameraPass[0] && result.cameraPass[1] && result.cameraPass[2];
    }
    result.dElapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}
