/*
 * Pins down the text form of a window message: which lines ParseWindowMessageLine accepts or
 * refuses and what FormatWindowMessageLine writes. The parser takes a line without its newline and
 * gives an empty optional on refusal, whereas the formatter ends its line with one. Parsing is the
 * more lenient side, so accepted spellings are listed with the fields they must yield, while
 * formatted messages are checked by parsing them back.
 */
#include "WindowMessage.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct ValidLine {
    const char* line;
    WindowMessageKind kind;
    unsigned message;
    long wParam;
    long lParam;
};

TEST(WindowMessageLine, WellFormedLinesAreParsed) {
    // The last row spells out the limits of a 64-bit long and of a 32-bit message number, both of
    // which must still be accepted.
    const ValidLine cases[] = {
        {"0x0010 0 0", WindowMessageKind::Send, 0x0010, 0, 0}, // no kind word: a send
        {"post 0x07F2 0 1", WindowMessageKind::Post, 0x07F2, 0, 1},
        {"send 0x7f2 -5 12\r", WindowMessageKind::Send, 0x07F2, -5, 12},
        {"  send\t0X10  3\t4 ", WindowMessageKind::Send, 0x0010, 3, 4},
        {"0xFFFFFFFF -9223372036854775808 9223372036854775807", WindowMessageKind::Send,
         0xFFFFFFFFu, LONG_MIN, LONG_MAX},
    };
    for (const ValidLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<CWindowMessage> m = ParseWindowMessageLine(c.line);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->nMessage, c.message);
        EXPECT_EQ(m->wParam, c.wParam);
        EXPECT_EQ(m->lParam, c.lParam);
    }
}

TEST(WindowMessageLine, MalformedLinesAreRefused) {
    // Kept as std::string because a plain C string would end at the embedded NUL: the ten visible
    // characters plus the NUL make the length of 11.
    const std::string cases[] = {
        "",
        "   ",
        "0x0010 0",                      // a parameter missing
        "send 0x0010 0 0 0",             // one field too many
        "0010 0 0",                      // number without 0x
        "0x 0 0",                        // no digits
        "0x123456789 0 0",               // more than 32 bits
        "0x00G0 0 0",                    // not hexadecimal
        "peek 0x0010 0 0",               // unknown kind
        "SEND 0x0010 0 0",               // kinds are lower case
        "0x0010 +1 0",                   // no '+' sign
        "0x0010 - 0",                    // sign without digits
        "0x0010 1x 0",                   // trailing junk
        "0x0010 0x10 0",                 // parameters are decimal
        "0x0010 99999999999999999999 0", // out of range
        std::string("0x0010 0 0\0", 11), // embedded NUL
        "0x0010 0 0\r\r",                // only one carriage return is a line end
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseWindowMessageLine(line));
    }
}

TEST(WindowMessageLine, FormattedLinesParseBackToTheSameMessage) {
    const CWindowMessage cases[] = {
        {WindowMessageKind::Send, kWmClose, 0, 0},
        {WindowMessageKind::Post, kWmSwitchLanguage, 0, 1},
        {WindowMessageKind::Post, 0xFFFFFFFFu, LONG_MIN, LONG_MAX},
    };
    for (const CWindowMessage& c : cases) {
        std::string line = FormatWindowMessageLine(c);
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        // The third case gives the longest line: "post", 0xFFFFFFFF and both limits come to 57
        // characters with blanks and newline.
        EXPECT_LE(line.size(), kMaxWindowMessageLine);
        std::optional<CWindowMessage> m = ParseWindowMessageLine(line.substr(0, line.size() - 1));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->nMessage, c.nMessage);
        EXPECT_EQ(m->wParam, c.wParam);
        EXPECT_EQ(m->lParam, c.lParam);
    }
}

TEST(WindowMessageLine, LanguageSwitchPostReadsAsOnTheWire) {
    // A round trip would still pass if formatter and parser changed together, so this fixes the
    // literal text: upper-case hex padded to four digits, then decimal parameters.
    EXPECT_EQ(FormatWindowMessageLine({WindowMessageKind::Post, kWmSwitchLanguage, 0, 1}),
              "post 0x07F2 0 1\n");
}

} // namespace
