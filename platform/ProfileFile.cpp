/*
 * Reads and writes single string values in INI-style text. Both directions split the content into
 * lines and look at the first copy of a section, so a written value is the one read back. Reading
 * accepts UTF-8 or GBK values and cuts the result to the caller's buffer size; writing rebuilds
 * the whole text in WithKey and hands it to UpdateFileAtomically, leaving the other lines as they
 * were.
 */
#include "ProfileFile.h"

#include "Diagnostics.h"

#include "AtomicFile.h"
#include "ProfileLines.h"

#include <cstdio>
#include <iconv.h>
#include <string_view>

namespace {

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // The lead byte tells how many bytes follow: 0xC3 shifted right by 5 is 0x6, so one. A
        // stray continuation byte such as 0x80 matches no case and gives -1.
        int follow = c < 0x80           ? 0
                     : (c >> 5) == 0x6  ? 1
                     : (c >> 4) == 0xE  ? 2
                     : (c >> 3) == 0x1E ? 3
                                        : -1;
        // i + follow is the index of the character's last byte; a text that ends in the middle of
        // a character is rejected before the loop reads past it.
        if (follow < 0 || i + follow >= s.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += follow + 1;
    }
    return true;
}

std::string GbkToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    // Two GBK bytes become at most three in UTF-8, so twice the input leaves room. The unused rest
    // is cut off below; if the conversion fails, the input is returned unchanged.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return in;
    out.resize(out.size() - dstLeft);
    return out;
}

// Cuts to at most `maxChars` UTF-8 characters, never inside a character.
std::string CutToCharacters(const std::string& s, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Counts bytes that start a character. "aéb" is 61 C3 A9 62; with maxChars 2 the cut comes
        // at index 3, before "b".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

} // namespace

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize) {
    // bufferSize includes room for a terminator: 256 allows 255 characters, while 0 and 1 both
    // give an empty result. The limit applies to the default value as well.
    const std::size_t maxChars = bufferSize > 0 ? bufferSize - 1 : 0;
    std::string content;
    ReadWholeFile(path, content); // a missing or unreadable file reads as empty
    std::string value = defaultValue;
    bool inSection = false;
    for (const ProfileLine& line : SplitProfileLines(content)) {
        std::string_view name, k, v;
        if (ProfileSectionName(line.text, name)) {
            if (inSection)
                break; // only the first copy of a section counts, as for the writer
            inSection = ProfileNamesEqual(name, section);
        } else if (inSection && ProfileKeyValue(line.text, k, v) && ProfileNamesEqual(k, key)) {
            // Takes off one pair of matching quotes; the size test keeps a lone quote from
            // counting as both ends.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            value = std::string(v.substr(0, v.find('\0')));
            if (!IsValidUtf8(value))
                value = GbkToUtf8(value);
            break;
        }
    }
    return CutToCharacters(value, maxChars);
}

namespace {

// The file with `key` of the first copy of `section` set to `value`.
std::string WithKey(const std::string& content, const std::string& section, const std::string& key,
                    const std::string& value) {
    // Three outcomes: the key's line is replaced, the key is added to an existing section, or
    // section and key are appended to the file.
    const std::string eol = ProfileLineEnding(content);
    const std::string entry = key + "=" + value;
    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0; // after the section's last non-blank line
    for (const ProfileLine& line : SplitProfileLines(content)) {
        std::string_view name, k, v;
        if (ProfileSectionName(line.text, name)) {
            if (inSection)
                break; // key not in the section: add it at its end
            inSection = ProfileNamesEqual(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = line.end;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Replaces just the line's text, so what follows it, its line ending included, stays.
        if (ProfileKeyValue(line.text, k, v) && ProfileNamesEqual(k, key))
            return content.substr(0, line.begin) + entry +
                   content.substr(line.begin + line.text.size());
        // Blank lines before the next section stay below the new entry: adding y=2 to "[A]",
        // "x=1", "", "[B]" puts it right after "x=1".
        if (line.text.find_first_not_of(" \t\v\f") != std::string_view::npos)
            insertAt = line.end;
    }
    if (sectionFound) {
        std::string before = content.substr(0, insertAt);
        // The insertion point may be the end of a file whose last line has no break; without this
        // the entry would be glued to that line.
        FinishLastProfileLine(before, eol);
        return before + entry + eol + content.substr(insertAt);
    }
    std::string updated = content;
    FinishLastProfileLine(updated, eol);
    return updated + "[" + section + "]" + eol + entry + eol;
}

} // namespace

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    if (!IsWritableProfileSection(section) || !IsWritableProfileKey(key) ||
        !IsWritableProfileValue(value)) {
        Report("not written to %s: section, key or value would not survive in "
               "the file (line break, NUL, blanks at an end, \"=\" in a key, \"]\" in a "
               "section)\n",
               path.c_str());
        return false;
    }
    // WithKey works on text read under the folder lock, so a change by another writer that takes
    // this lock is not lost between reading and replacing. A missing file arrives as empty text
    // and is created with the section and key.
    return UpdateFileAtomically(path, [&](const std::string& old, std::string& updated) {
        updated = WithKey(old, section, key, value);
        return true;
    });
}
