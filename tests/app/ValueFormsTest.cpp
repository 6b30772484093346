#include "ValueForms.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

TEST(ValueForms, UpperFlagLooksAtFirstFourCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true},   {"True", true}, {"true", true}, {"Trueish", true}, {"true ", true},
        {"FALSE", false}, {"tru", false}, {"", false},    {" true", false},  {"1", false}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToFlagUpper(text), expected) << '"' << text << '"';
}

TEST(ValueForms, LowerFlagNeedsTheWholeWord) {
    const std::pair<const char*, bool> cases[] = {{"true", true},     {"TRUE", true},
                                                  {"True", true},     {"true ", false},
                                                  {"trueish", false}, {"", false}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToFlagLower(text), expected) << '"' << text << '"';
}

TEST(ValueForms, IntegersFollowLeadingDigitRules) {
    const std::pair<const char*, int> cases[] = {{"1", 1},
                                                 {"  -2", -2},
                                                 {"+7x", 7},
                                                 {"none", 0},
                                                 {"", 0},
                                                 {"12.9", 12},
                                                 {"99999999999", 2147483647}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToInteger(text), expected) << '"' << text << '"';
}

TEST(ValueForms, HexadecimalAddressesKeptIn16Bits) {
    const std::pair<const char*, unsigned> cases[] = {{"0x0378", 0x378},   {"378", 0x378},
                                                      {"0X278", 0x278},    {"zz", 0},
                                                      {"0x12345", 0x2345}, {"", 0}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToHex16(text), expected) << '"' << text << '"';
}

TEST(ValueForms, NumbersReadAndWrittenIndependentOfLocale) {
    // A station whose environment asks for a decimal comma still reads and writes points.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_DOUBLE_EQ(ToDouble(" 1.25abc"), 1.25);
    EXPECT_EQ(FormatFixed3(1.23456), "1.235");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueForms, FormatsMatchPrintf) {
    EXPECT_EQ(FormatFixed3(1.23456), "1.235");
    EXPECT_EQ(FormatFixed3(3.0), "3.000");
    EXPECT_EQ(FormatFixed3(-0.0004), "-0.000");
    EXPECT_EQ(FormatWhole(120.4), "120");
    EXPECT_EQ(FormatWhole(2.5), "2"); // round half to even, as printf does
    EXPECT_EQ(FormatInteger(-2), "-2");
    EXPECT_DOUBLE_EQ(ToDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ToDouble("-1e2"), -100.0);
}

} // namespace
