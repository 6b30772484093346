/*
 * Cuts the text of a profile file into lines and recognises section headers and key lines in them.
 * The line list and the parsed names and values are views into the caller's string, so that string
 * must outlive them and stay unchanged; after FinishLastProfileLine has appended to it, it has to
 * be split again. The IsWritable checks mirror the parsers: they refuse a name that trimming or
 * the search for a delimiter would hand back differently.
 */
#include "ProfileLines.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::size_t BodyStart(const std::string& content) {
    // compare() clamps the count to what is there, so content shorter than the mark, even empty,
    // gives 0.
    return content.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size()
                                                                          : 0;
}

bool HasNoBreakOrNul(std::string_view s) {
    // The explicit length keeps the NUL in the set; a view made from the pointer alone would stop
    // before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsWritableName(std::string_view name) {
    return !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) &&
           HasNoBreakOrNul(name);
}

} // namespace

std::vector<ProfileLine> SplitProfileLines(const std::string& content) {
    std::vector<ProfileLine> lines;
    const std::string_view all(content);
    std::size_t pos = BodyStart(content);
    while (pos < content.size()) {
        std::size_t brk = content.find_first_of("\r\n", pos);
        // Reached only when text follows the last break: "a\n" gives one line, with no empty
        // second one.
        if (brk == std::string::npos) {
            lines.push_back({all.substr(pos), pos, content.size()});
            break;
        }
        std::size_t next = brk + 1;
        // A pair counts as one break: in "a\r\nb" the first line has text "a", begin 0 and end 3.
        if (content[brk] == '\r' && next < content.size() && content[next] == '\n')
            ++next;
        lines.push_back({all.substr(pos, brk - pos), pos, next});
        pos = next;
    }
    return lines;
}

std::string ProfileLineEnding(const std::string& content) {
    std::size_t brk = content.find_first_of("\r\n", BodyStart(content));
    if (brk == std::string::npos || content[brk] == '\n')
        return "\n";
    return brk + 1 < content.size() && content[brk + 1] == '\n' ? "\r\n" : "\r";
}

void FinishLastProfileLine(std::string& content, const std::string& eol) {
    if (content.size() <= BodyStart(content) || content.back() == '\n')
        return;
    if (content.back() != '\r')
        content += eol;
    else if (eol == "\r\n")
        content += '\n';
}

bool ProfileSectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return false;
    // The first "]" closes the name and the rest of the line is ignored: "[ a ] x" gives "a". "[]"
    // is a header too, with an empty name.
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool ProfileKeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = TrimLeft(line.substr(eq + 1)); // a trailing blank is part of the value
    return true;
}

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    return true;
}

bool IsWritableProfileSection(std::string_view name) {
    return IsWritableName(name) && name.find(']') == std::string_view::npos;
}

bool IsWritableProfileKey(std::string_view name) {
    // IsWritableName comes first because it refuses the empty name, on which front() would be
    // undefined.
    return IsWritableName(name) && name.find('=') == std::string_view::npos &&
           name.front() != ';' && name.front() != '[';
}

bool IsWritableProfileValue(std::string_view value) {
    return HasNoBreakOrNul(value);
}
