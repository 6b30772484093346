/*
 * Fills one settings struct from the [Capture] section, key by key. Each reader fetches its own
 * text, trims it and either parses it or falls back to a default, so a bad value costs a warning
 * and leaves the other keys alone. Missing and blank keys take their default silently. Numbers are
 * read and printed in the classic locale, so a file means the same under any system language.
 */
#include "SimulatedSetting.h"

#include "ProfileFile.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Without this return, substr would start at npos and throw for blank text.
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A decimal number filling the whole text (a point as decimal mark, whatever the locale).
std::optional<double> ParseNumber(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    // The whole text must be used up: "12 " passes, while "12x" and "0,5" leave characters behind
    // and are refused.
    if (!(in >> value) || !(in >> std::ws).eof() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void Warn(std::FILE* warnings, const std::string& text) {
    // A null stream silences the warnings; the defaults apply all the same.
    if (warnings != nullptr) {
        std::fprintf(warnings, "Lensway: %s\n", text.c_str());
        std::fflush(warnings);
    }
}

// The key's number when it lies in (low, high] (or [low, high] when `lowAllowed`); the
// default otherwise, with a warning unless the key is missing or empty.
double ReadNumber(const std::string& path, const char* key, double fallback, double low,
                  bool lowAllowed, double high, const char* meaning, std::FILE* warnings) {
    const std::string text = Trim(ReadProfileString(path, "Capture", key, ""));
    if (text.empty()) {
        return fallback;
    }
    const std::optional<double> value = ParseNumber(text);
    // The upper bound is inclusive, the lower one only with lowAllowed: for the pixel size, 10
    // passes and 0 falls back to 0.02.
    if (value && (*value > low || (lowAllowed && *value == low)) && *value <= high) {
        return *value;
    }
    std::ostringstream fallbackText;
    fallbackText.imbue(std::locale::classic());
    fallbackText << fallback;
    Warn(warnings, std::string("[Capture] ") + key + "=" + text + " in " + path + " is not " +
                       meaning + "; using " + fallbackText.str());
    return fallback;
}

std::vector<EPartDefect> ReadKinds(const std::string& path, std::FILE* warnings) {
    const std::string text = Trim(ReadProfileString(path, "Capture", "SimulatedDefectKinds", ""));
    std::vector<EPartDefect> kinds;
    bool unknown = false;
    std::size_t at = 0;
    // The <= admits an empty tail: "short," ends with at equal to the size, yields an empty word
    // and leaves by the break.
    while (at <= text.size()) {
        const std::size_t end = text.find_first_of(",;", at);
        const std::string word =
            Trim(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!word.empty()) {
            const std::optional<EPartDefect> kind = ParseDefectName(word);
            // A word that parses to kNone counts as unknown, so kNone never enters the list. A
            // kind named twice is stored twice.
            if (kind && *kind != EPartDefect::kNone) {
                kinds.push_back(*kind);
            } else {
                unknown = true;
                Warn(warnings, "[Capture] SimulatedDefectKinds in " + path + ": \"" + word +
                                   "\" is not a defect kind; left out");
            }
        }
        // Must come before the step below: npos + 1 wraps to 0 and would start the list over
        // without end.
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    // The unknown flag tells a list of wrong words from a missing key or bare separators, which
    // stay silent.
    if (kinds.empty() && unknown) {
        Warn(warnings,
             "[Capture] SimulatedDefectKinds in " + path + " names no known kind; using all nine");
    }
    return kinds;
}

// The recess shape named, or nullopt (the seed's) when the key is missing, empty or "seed".
std::optional<ERecessShape> ReadRecess(const std::string& path, std::FILE* warnings) {
    const std::string text = Trim(ReadProfileString(path, "Capture", "SimulatedRecess", ""));
    if (text.empty() || text == "seed") {
        return std::nullopt;
    }
    const std::optional<ERecessShape> shape = ParseRecessName(text);
    if (!shape) {
        Warn(warnings, "[Capture] SimulatedRecess=" + text + " in " + path +
                           " is not cross, hexagon, square, star or slot; using the seed's");
    }
    return shape;
}

// SimulatedRecessTurn: degrees, "free" (at random over the shape's symmetry) or both
// ("free 10").
void ReadRecessTurn(const std::string& path, SPartOptions& parts, std::FILE* warnings) {
    const std::string text = Trim(ReadProfileString(path, "Capture", "SimulatedRecessTurn", ""));
    std::string rest = text;
    // The word may stand before or after the number: "free 10" and "10 free" both leave "10" to
    // parse.
    const std::size_t free = rest.find("free");
    if (free != std::string::npos) {
        parts.bRecessTurnFree = true;
        rest = Trim(rest.erase(free, 4));
    }
    // Reached with a missing key or with "free" alone; the angle in parts keeps the value it came
    // with.
    if (rest.empty()) {
        return;
    }
    const std::optional<double> value = ParseNumber(rest);
    if (value && std::abs(*value) <= 360) {
        parts.dRecessTurnDeg = *value;
        return;
    }
    // Takes back the flag set above, so "free 400" is not half applied; dRecessTurnDeg is still
    // unwritten on this path.
    parts.bRecessTurnFree = false;
    Warn(warnings, "[Capture] SimulatedRecessTurn=" + text + " in " + path +
                       " is not degrees from -360 to 360 or \"free\"; using 0");
}

} // namespace

SSimulatedPartSetting ReadSimulatedPartSetting(const std::string& setupPath, std::FILE* warnings) {
    SSimulatedPartSetting setting;
    // The fallbacks passed here overwrite what NominalParts put into the numeric fields, so a
    // default changed there alone has no effect on them.
    setting.parts.dDefectRate = ReadNumber(setupPath, "SimulatedDefects", 0.0, 0.0, true, 1.0,
                                           "a share from 0 to 1", warnings);
    setting.parts.defectKinds = ReadKinds(setupPath, warnings);
    setting.parts.dPixelSize = ReadNumber(setupPath, "SimulatedPixelSize", 0.02, 0.0, false, 10.0,
                                          "a pixel size in mm above 0 up to 10", warnings);
    setting.parts.dSpread = ReadNumber(setupPath, "SimulatedSpread", 0.0, 0.0, true, 10.0,
                                       "a spread from 0 to 10", warnings);
    setting.parts.recess = ReadRecess(setupPath, warnings);
    ReadRecessTurn(setupPath, setting.parts, warnings);
    setting.parts.dHeadTurnDeg = ReadNumber(setupPath, "SimulatedHeadTurn", 6.0, 0.0, true, 6.0,
                                            "degrees from 0 to 6", warnings);
    setting.parts.dSideTurnDeg = ReadNumber(setupPath, "SimulatedSideTurn", 6.0, 0.0, true, 6.0,
                                            "degrees from 0 to 6", warnings);
    setting.parts.dBlur = ReadNumber(setupPath, "SimulatedBlur", 0.0, 0.0, true, 5.0,
                                     "a blur sigma from 0 to 5 px", warnings);
    setting.parts.dNoise = ReadNumber(setupPath, "SimulatedNoise", 0.0, 0.0, true, 50.0,
                                      "a noise sigma from 0 to 50 grey levels", warnings);
    setting.parts.dLightGradient = ReadNumber(setupPath, "SimulatedLightGradient", 0.0, 0.0, true,
                                              0.5, "a share from 0 to 0.5", warnings);
    setting.parts.dMinContrast = ReadNumber(setupPath, "SimulatedContrast", 0.0, 0.0, true, 255.0,
                                            "a step from 0 to 255 grey levels", warnings);
    // Zero is refused but a tiny time is not: 0.01 s at 30 frames per second is 0.3 frames, which
    // FramesPerPart raises to 1.
    setting.dPartSeconds = ReadNumber(setupPath, "SimulatedPartSeconds", 4.0, 0.0, false, 3600.0,
                                      "a number of seconds above 0 up to 3600", warnings);
    // The path is only trimmed here, not opened or checked, so a bad one passes without a warning.
    setting.strTruthFile = Trim(ReadProfileString(setupPath, "Capture", "SimulatedTruth", ""));
    return setting;
}
