#pragma once
// How settings values are read from and written to their text form. Independent of the
// process locale (the GUI sets LC_ALL from the environment, which would turn "1.5" into "1,5").
#include <cstdint>
#include <string>

// Leading decimal integer: blanks skipped, optional sign, anything else ends it; "" or
// non-numeric text gives 0; out-of-range values are clamped.
int ToInteger(const std::string& text);
long ToLong(const std::string& text);
// Leading floating-point number ("1.5e3", "  -2x" → -2); non-numeric text gives 0.
double ToDouble(const std::string& text);
// Hexadecimal with optional "0x", non-hex text gives 0, kept in 16 bits.
std::uint16_t ToHex16(const std::string& text);

// True when the first four characters are "TRUE" ignoring case ("True", "TRUEly").
bool ToFlagUpper(const std::string& text);
// True only when the whole value is "true" ignoring case ("true " is false).
bool ToFlagLower(const std::string& text);

std::string FormatInteger(long value);  // "%d" / "%ld"
std::string FormatFixed3(double value); // "%.3f"
// Six significant digits, at least three decimals and no trailing zeros beyond those
// ("0.0203947", "1.23456", "0.030", "1000000.000"): a pixel size keeps a calibration.
std::string FormatSignificant6(double value);
std::string FormatWhole(double value);   // "%.f"
std::string FormatFlagUpper(bool value); // "TRUE" / "FALSE"
std::string FormatFlagLower(bool value); // "true" / "false"

// True when two stored values read alike: the same text, "TRUE" and "true", or "1" and "1.000".
// Saves leave such a value as the file holds it, and the teach record does not count it.
bool SameStoredMeaning(const std::string& a, const std::string& b);
