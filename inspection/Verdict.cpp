/*
 * Turns a raw measurement into a result's value and grades it. SetMeasuredValue has to run first,
 * because JudgeValue returns early on a result without a value. Neither returns a status: failures
 * travel in the result's verdict and reason.
 */
#include "Verdict.h"

#include <cmath>

void SetError(SItemResult& result, const std::string& reason) {
    result.eVerdict = EVerdict::kError;
    result.bHasValue = false;
    result.dValue = 0.0;
    result.strReason = reason;
}

void SetMeasuredValue(const SItemRule& rule,
                      const std::array<SItemSetting, kInspectItemCount>& settings, double measured,
                      SItemResult& result) {
    if (!std::isfinite(measured)) {
        SetError(result, "measurement is not a number");
        return;
    }
    double value = measured;
    if (rule.eUnit == EItemUnit::kMillimetre) {
        const SItemSetting& scaleFrom = settings[ItemIndex(rule.eScaleFrom)];
        if (!std::isfinite(scaleFrom.dScale) || scaleFrom.dScale <= 0.0) {
            SetError(result, "pixel size must be above 0");
            return;
        }
        // The correction belongs to the item that owns the pixel size. With 200 px, a scale of
        // 0.05 and an offset of 0.1, the owner gets 10.1, while an item borrowing that scale gets
        // 10.0.
        const double offset = rule.eScaleFrom == rule.eItem ? scaleFrom.dOffset : 0.0;
        if (!std::isfinite(offset)) {
            SetError(result, "correction is not a number");
            return;
        }
        result.dValuePx = measured;
        value = measured * scaleFrom.dScale + offset;
    }
    // Finite factors can still overflow when multiplied, so the outcome is tested again.
    if (!std::isfinite(value)) {
        SetError(result, "value is not a number");
        return;
    }
    result.bHasValue = true;
    result.dValue = value;
}

void JudgeValue(const SItemRule& rule, const SItemSetting& setting, SItemResult& result) {
    if (result.eVerdict == EVerdict::kError || !result.bHasValue)
        return;
    if (!rule.bUsesMin && !rule.bUsesMax) {
        result.eVerdict = result.dValue == 0.0 ? EVerdict::kPass : EVerdict::kTooLarge;
        return;
    }
    // Comparisons with NaN are false, so a NaN limit would otherwise let every value pass below.
    if ((rule.bUsesMin && !std::isfinite(setting.dMin)) ||
        (rule.bUsesMax && !std::isfinite(setting.dMax))) {
        // Set directly, not through SetError, which would wipe the measured value.
        result.eVerdict = EVerdict::kError;
        result.strReason = "limit is not a number";
        return;
    }
    if (rule.bUsesMin && rule.bUsesMax && setting.dMin > setting.dMax) {
        result.eVerdict = EVerdict::kError;
        result.strReason = "minimum above maximum";
        return;
    }
    if (rule.bUsesMin && result.dValue < setting.dMin)
        result.eVerdict = EVerdict::kTooSmall;
    else if (rule.bUsesMax && result.dValue > setting.dMax)
        result.eVerdict = EVerdict::kTooLarge;
    else
        result.eVerdict = EVerdict::kPass;
}
