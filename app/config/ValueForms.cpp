/*
 * Turns settings text into numbers and flags and back. Fractional values go through from_chars and
 * to_chars, integers through strtol, and text that cannot be read ends as 0 or false, so a caller
 * gets no error to handle. The fractional writers share FormatDouble and differ in the decimals
 * they ask for. SameStoredMeaning is stricter than the readers: the whole text must be a number,
 * not just its start.
 */
#include "ValueForms.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    return p;
}

std::string FormatDouble(double value, int decimals) {
    // The largest double has 309 digits before the point; with sign, point and 12 decimals it
    // still fits.
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The whole text (blanks around it allowed) as a number.
bool WholeNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars accepts a minus but refuses a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

long ToLong(const std::string& text) {
    // strtol clamps to LONG_MIN/LONG_MAX and gives 0 for non-numeric text.
    return std::strtol(text.c_str(), nullptr, 10);
}

int ToInteger(const std::string& text) {
    long value = ToLong(text);
    // Where long is wider than int, 3000000000 becomes 2147483647 instead of wrapping.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ToDouble(const std::string& text) {
    const char* p = SkipBlanks(text.c_str());
    if (*p == '+')
        ++p;
    const char* end = text.c_str() + text.size();
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    // "1e999" gives 0, not the largest double.
    if (result.ec == std::errc::result_out_of_range)
        return 0.0;
    return result.ec == std::errc() ? value : 0.0;
}

std::uint16_t ToHex16(const std::string& text) {
    // "0x12345" keeps its low 16 bits, 0x2345.
    return static_cast<std::uint16_t>(std::strtol(text.c_str(), nullptr, 16) & 0xFFFF);
}

bool ToFlagUpper(const std::string& text) {
    return text.size() >= 4 && strncasecmp(text.c_str(), "TRUE", 4) == 0;
}

bool ToFlagLower(const std::string& text) {
    return strcasecmp(text.c_str(), "true") == 0;
}

std::string FormatInteger(long value) {
    return std::to_string(value);
}
std::string FormatFixed3(double value) {
    return FormatDouble(value, 3);
}
std::string FormatSignificant6(double value) {
    constexpr int kDigits = 6, kMinDecimals = 3;
    int decimals = kMinDecimals;
    // log10 of 0 is minus infinity, which must not be cast to int.
    if (std::isfinite(value) && value != 0.0) {
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // 0.0203947 has magnitude -2, so 5 + 2 = 7 decimals; 1000000 would give -1 and is raised
        // to 3.
        decimals = std::clamp(kDigits - 1 - magnitude, kMinDecimals, 12);
    }
    std::string text = FormatDouble(value, decimals);
    const std::size_t point = text.find('.');
    // Infinity and NaN are written without a point and have no zeros to trim.
    if (point == std::string::npos)
        return text;
    std::size_t keep = text.size();
    // 0.03 arrives as "0.0300000" and leaves as "0.030".
    while (keep > point + 1 + kMinDecimals && text[keep - 1] == '0')
        --keep;
    text.resize(keep);
    return text;
}
std::string FormatWhole(double value) {
    return FormatDouble(value, 0);
}
std::string FormatFlagUpper(bool value) {
    return value ? "TRUE" : "FALSE";
}
std::string FormatFlagLower(bool value) {
    return value ? "true" : "false";
}

bool SameStoredMeaning(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    const std::string lowerA = Lower(a);
    if ((lowerA == "true" || lowerA == "false") && lowerA == Lower(b))
        return true; // the flags read without case
    double x = 0, y = 0;
    return WholeNumber(a, x) && WholeNumber(b, y) && x == y; // "1" and "1.000"
}
