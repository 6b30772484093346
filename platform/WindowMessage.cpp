/*
 * Converts between a CWindowMessage and its one-line text form. Parsing cuts the line into fields,
 * tells from their count whether a kind word leads, and hands the other three to strict number
 * parsers; one bad field rejects the whole line. Formatting writes the same field order, so its
 * output without the newline parses back to the same message.
 */
#include "WindowMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave start at the end of the line; without this test they would add an
        // empty field and upset the count.
        if (i > start)
            fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
}

std::optional<unsigned> ParseHex(const std::string& text) {
    // The prefix plus one to eight digits: eight hex digits fill 32 bits exactly, so the loop
    // below cannot overflow.
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// strtol alone accepts leading blanks, a '+' and trailing junk; the format allows none of them.
std::optional<long> ParseDecimal(const std::string& text) {
    std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits == text.size())
        return std::nullopt;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // strtol returns LONG_MAX or LONG_MIN when out of range, both also legal values; only errno
    // tells them apart, and strtol never clears it.
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<CWindowMessage> ParseWindowMessageLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> fields = SplitFields(line);
    CWindowMessage message;
    std::size_t first = 0;
    // "post 0x07F2 0 1" has its numbers from index 1; "0x0010 0 0" has three fields, keeps the
    // default kind Send and starts at index 0.
    if (fields.size() == 4) {
        if (fields[0] == "send")
            message.kind = WindowMessageKind::Send;
        else if (fields[0] == "post")
            message.kind = WindowMessageKind::Post;
        else
            return std::nullopt;
        first = 1;
    } else if (fields.size() != 3) {
        return std::nullopt;
    }
    std::optional<unsigned> number = ParseHex(fields[first]);
    std::optional<long> wParam = ParseDecimal(fields[first + 1]);
    std::optional<long> lParam = ParseDecimal(fields[first + 2]);
    if (!number || !wParam || !lParam)
        return std::nullopt;
    message.nMessage = *number;
    message.wParam = *wParam;
    message.lParam = *lParam;
    return message;
}

std::string FormatWindowMessageLine(const CWindowMessage& message) {
    // With 64-bit longs the longest line is 58 characters, so nothing is cut off.
    char line[kMaxWindowMessageLine];
    std::snprintf(line, sizeof(line), "%s 0x%04X %ld %ld\n",
                  message.kind == WindowMessageKind::Post ? "post" : "send", message.nMessage,
                  message.wParam, message.lParam);
    return line;
}
