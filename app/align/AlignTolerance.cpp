/*
 * Reads the two alignment tolerances from the settings and tests an estimate against them. Each
 * falls back to its own default, so one unusable entry leaves the other in force.
 */
#include "AlignTolerance.h"

#include "SetupFile.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

const SettingKey kToleranceXY{"Align", "ToleranceXY", ""};
const SettingKey kToleranceAngle{"Align", "ToleranceAngle", ""};

// The whole text (blanks around it aside) as a positive finite number, else `fallback`.
// from_chars does not depend on the process locale.
double PositiveOr(const std::string& text, double fallback) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return fallback;
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // The number must reach the end of the text: "2.5px" and "2,5" give the fallback, as do "0",
    // "inf" and "nan".
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value) || value <= 0) {
        return fallback;
    }
    return value;
}

} // namespace

SAlignTolerance ReadAlignTolerance() {
    const SAlignTolerance defaults;
    SAlignTolerance tolerance;
    tolerance.xyPx = PositiveOr(ReadSetting(kToleranceXY), defaults.xyPx);
    tolerance.angleDeg = PositiveOr(ReadSetting(kToleranceAngle), defaults.angleDeg);
    return tolerance;
}

bool IsWithinTolerance(const SAlignment& estimate, const SAlignTolerance& tolerance) {
    // Limits are inclusive and apply per axis: with xyPx = 2, a shift of (2, 2) passes although
    // its length is 2.83. A NaN fails its comparison.
    return estimate.bValid && std::abs(estimate.dx) <= tolerance.xyPx &&
           std::abs(estimate.dy) <= tolerance.xyPx &&
           std::abs(estimate.angleDeg) <= tolerance.angleDeg;
}
