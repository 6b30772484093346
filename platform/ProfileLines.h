#pragma once
// The line structure of profile ("INI") files: lines, section headers and key lines.
//
// Lines end in "\r\n", "\n" or a lone "\r" (files from any platform read alike). A UTF-8
// byte-order mark at the start of the file is not part of the first line.
#include <string>
#include <string_view>
#include <vector>

struct ProfileLine {
    std::string_view text; // without the line ending
    std::size_t begin = 0; // offset of the line in the file
    std::size_t end = 0;   // offset just past the line ending
};

// The lines of `content`; the views point into it.
std::vector<ProfileLine> SplitProfileLines(const std::string& content);

// The line ending new lines of `content` get: that of its first line, "\n" without any.
std::string ProfileLineEnding(const std::string& content);

// Ends the last line of `content` if it is unfinished, so that a line can follow. A lone
// "\r" at the end already ends a line; in a "\r\n" file it gets its "\n".
void FinishLastProfileLine(std::string& content, const std::string& eol);

// "[name]" (blanks around the name and after "]" allowed) gives the name without blanks.
bool ProfileSectionName(std::string_view line, std::string_view& name);

// "key=value" gives the key without blanks and the value without leading blanks; false for
// comments (";"), blank lines and lines without "=".
bool ProfileKeyValue(std::string_view line, std::string_view& key, std::string_view& value);

// ASCII letters compare without case, other bytes exactly.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

// True if the name can be written and found again: not empty, no blank at either end, no
// line break or NUL, and no character that would end it early or make its line something
// else ("]" in a section; "=", or a leading ";" or "[", in a key).
bool IsWritableProfileSection(std::string_view name);
bool IsWritableProfileKey(std::string_view name);
// A value must not hold a line break or NUL (it would add lines to the file).
bool IsWritableProfileValue(std::string_view value);
