/*
 * Checks the text form of the serial line settings in both directions with tables of cases.
 * BuildSettingsString turns a CSerialSettings into comma-separated text, and ParseSettingsString
 * turns such text into line parameters or refuses it with a reason. The two are tested separately,
 * so no case feeds the output of one into the other.
 */
#include "SerialSettingsText.h"

#include <gtest/gtest.h>

namespace {

CSerialSettings Settings(const std::string& parity, int bitRate = 9600, int dataBits = 8,
                         int stopBits = 1) {
    CSerialSettings settings;
    settings.m_strParity = parity;
    settings.m_nBitRate = bitRate;
    settings.m_nDataBits = dataBits;
    settings.m_nStopBits = stopBits;
    return settings;
}

} // namespace

TEST(SerialSettingsText, DefaultsGiveNineThousandSixHundredNoParityEightOne) {
    EXPECT_EQ(BuildSettingsString(CSerialSettings()), "9600,n,8,1");
}

// When no parity prefix matches, the letter goes and its comma with it: "odd" gives "9600,8,1",
// three fields instead of four. Longer words still match by their beginning, so "Oddly" gives the
// letter o.
TEST(SerialSettingsText, ParityLetterComesOnlyFromCaseSensitivePrefixes) {
    const struct {
        CSerialSettings settings;
        const char* text;
    } cases[] = {
        {Settings("Even", 19200, 7, 2), "19200,e,7,2"},
        {Settings("Odd"), "9600,o,8,1"},
        {Settings("odd"), "9600,8,1"},
        {Settings("Oddly"), "9600,o,8,1"},    // first three characters
        {Settings("Nonesuch"), "9600,n,8,1"}, // first four characters
        {Settings("Evens"), "9600,e,8,1"},
        {Settings("Non"), "9600,8,1"}, // shorter than the four compared characters
        {Settings("EVEN"), "9600,8,1"},
        {Settings("Mark"), "9600,8,1"},
        {Settings(""), "9600,8,1"},
        {Settings("None", 115200, 5, 2), "115200,n,5,2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildSettingsString(c.settings), c.text) << c.settings.m_strParity;
}

// Text with three fields has no parity letter, and m_cParity is then 0 rather than 'n': "9600,8,1"
// and "9600,n,8,1" parse differently.
TEST(SerialSettingsText, ParsesTheFourLineParameters) {
    const struct {
        const char* text;
        long rate;
        char parity;
        int dataBits;
        int stopBits;
    } cases[] = {
        {"9600,n,8,1", 9600, 'n', 8, 1}, {"19200,e,7,2", 19200, 'e', 7, 2},
        {"300,o,5,1", 300, 'o', 5, 1},   {"9600,8,1", 9600, 0, 8, 1},
        {"115200,6,2", 115200, 0, 6, 2},
    };
    for (const auto& c : cases) {
        const std::optional<CLineParameters> line = ParseSettingsString(c.text);
        // Must be an ASSERT: the lines below dereference the optional, which is empty after a
        // refusal.
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(line->m_lBitRate, c.rate) << c.text;
        EXPECT_EQ(line->m_cParity, c.parity) << c.text;
        EXPECT_EQ(line->m_nDataBits, c.dataBits) << c.text;
        EXPECT_EQ(line->m_nStopBits, c.stopBits) << c.text;
    }
}

TEST(SerialSettingsText, RefusesTextOutOfShapeOrRangeWithAReason) {
    // The numeric cases sit just outside the accepted ranges: 4 and 9 around data bits 5 to 8, 0
    // and 3 around stop bits 1 to 2. An empty parity field, a capital letter and a blank before a
    // number are refused too.
    const char* cases[] = {
        "",
        "9600",
        "9600,n,8",
        "9600,n,8,1,1",
        "0,n,8,1",
        "-9600,n,8,1",
        "99999999999,n,8,1",
        "96x0,n,8,1",
        "9600,x,8,1",
        "9600,N,8,1",
        "9600,n,4,1",
        "9600,n,9,1",
        "9600,n,8,0",
        "9600,n,8,3",
        "9600,n,8,-1",
        "9600,,8,1",
        "9600,n,8, 1",
    };
    for (const char* text : cases) {
        std::string why;
        EXPECT_FALSE(ParseSettingsString(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}
