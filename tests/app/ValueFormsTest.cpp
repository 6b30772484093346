/*
 * Checks how text becomes flags, integers, 16-bit hexadecimal values and doubles, and how numbers
 * become text again. Most cases stand in tables of input and expected result that a loop runs
 * through. One fixture switches the whole process to a locale with a decimal comma, because the
 * conversions must use points there too. It generates that locale once for its suite and puts the
 * earlier locale back after each test.
 */
#include "ValueForms.h"

#include "../support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ValueForms, UpperFlagLooksAtFirstFourCharacters) {
    // The first four characters decide, in upper or lower case: "Trueish" passes, "tru" is too
    // short, and in " true" the leading blank takes the first place.
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true},   {"True", true}, {"true", true}, {"Trueish", true}, {"true ", true},
        {"FALSE", false}, {"tru", false}, {"", false},    {" true", false},  {"1", false}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToFlagUpper(text), expected) << '"' << text << '"';
}

TEST(ValueForms, LowerFlagNeedsTheWholeWord) {
    // Here a tail spoils the match: "true " with one trailing blank is false, while the upper flag
    // takes it as true.
    const std::pair<const char*, bool> cases[] = {{"true", true},     {"TRUE", true},
                                                  {"True", true},     {"true ", false},
                                                  {"trueish", false}, {"", false}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToFlagLower(text), expected) << '"' << text << '"';
}

TEST(ValueForms, IntegersFollowLeadingDigitRules) {
    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a digit. So "12.9" is cut to 12, not rounded, and "99999999999" ends at the largest 32-bit
    // int instead of wrapping.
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
    // The prefix may be left out. A value that is too wide loses its upper bits: 0x12345 & 0xFFFF
    // = 0x2345.
    const std::pair<const char*, unsigned> cases[] = {{"0x0378", 0x378},   {"378", 0x378},
                                                      {"0X278", 0x278},    {"zz", 0},
                                                      {"0x12345", 0x2345}, {"", 0}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(ToHex16(text), expected) << '"' << text << '"';
}

// A locale with a decimal comma, generated for this test so that it certainly exists.
class ValueFormsInGermanLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pLocales = new CTempFolder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + *s_pLocales / "de_DE.UTF-8" + " >/dev/null 2>&1";
        // A failure is just remembered here; SetUp then fails each test with a message that names
        // the missing package.
        s_bGenerated = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_pLocales;
        s_pLocales = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_bGenerated) << "localedef (Debian package locales) could not make de_DE";
        // A null locale asks without changing anything. The answer is copied because the next
        // setlocale may overwrite the buffer it points to.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_strSaved = previous ? previous : "C";
        // Must come before setlocale, which searches this folder for the generated locale.
        setenv("LOCPATH", s_pLocales->Path().c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, m_strSaved.c_str());
        unsetenv("LOCPATH");
    }

    static CTempFolder* s_pLocales;
    static bool s_bGenerated;
    std::string m_strSaved;
};

CTempFolder* ValueFormsInGermanLocale::s_pLocales = nullptr;
bool ValueFormsInGermanLocale::s_bGenerated = false;

// A station whose environment asks for a decimal comma still reads and writes points.
TEST_F(ValueFormsInGermanLocale, NumbersReadAndWrittenWithPoints) {
    char printed[16];
    std::snprintf(printed, sizeof(printed), "%.3f", 1.5);
    ASSERT_STREQ(printed, "1,500"); // the locale really is in effect
    EXPECT_DOUBLE_EQ(ToDouble(" 1.25abc"), 1.25);
    // The comma ends the number even where it is the locale's own decimal sign, so 1 is left.
    EXPECT_DOUBLE_EQ(ToDouble("1,25"), 1.0);
    EXPECT_EQ(FormatFixed3(1.23456), "1.235");
    EXPECT_EQ(FormatWhole(120.4), "120");
    EXPECT_EQ(ToInteger("  -2"), -2);
}

TEST(ValueForms, FormatsMatchPrintf) {
    EXPECT_EQ(FormatFixed3(1.23456), "1.235");
    EXPECT_EQ(FormatFixed3(3.0), "3.000");
    // The minus sign survives although the digits round to zero.
    EXPECT_EQ(FormatFixed3(-0.0004), "-0.000");
    EXPECT_EQ(FormatWhole(120.4), "120");
    EXPECT_EQ(FormatWhole(2.5), "2"); // round half to even, as printf does
    EXPECT_EQ(FormatInteger(-2), "-2");
    EXPECT_DOUBLE_EQ(ToDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ToDouble("-1e2"), -100.0);
}

// A pixel size keeps six significant digits however small it is; the three decimals of the
// older files stay as they were.
TEST(ValueForms, SignificantFormKeepsSixDigitsAndThreeDecimalsAtLeast) {
    // 6.2 / 304 = 0.02039473..., and six digits counted from the first nonzero one give 0.0203947.
    // Shorter values are filled up to three decimals, as 0.03 to "0.030". A value as small as
    // 1e-300 becomes "0.000", so it cannot be read back from the text.
    const std::pair<double, const char*> cases[] = {
        {6.2 / 304.0, "0.0203947"}, {0.03, "0.030"},
        {0.020, "0.020"},           {1.0, "1.000"},
        {1.23456, "1.23456"},       {0.000123456789, "0.000123457"},
        {-0.0204, "-0.0204"},       {0.0, "0.000"},
        {1e6, "1000000.000"},       {1e-300, "0.000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatSignificant6(value), text) << value;
}

} // namespace
