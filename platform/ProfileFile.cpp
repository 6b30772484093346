#include "ProfileFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Line {
    std::string_view text; // without the line ending
    std::size_t begin = 0; // offset of the line in the file
    std::size_t end = 0;   // offset just past the line ending
};

std::string ReadWholeFile(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!exists)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        std::size_t next = nl == std::string::npos ? content.size() : nl + 1;
        std::size_t textEnd = nl == std::string::npos ? content.size() : nl;
        if (textEnd > pos && content[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({std::string_view(content).substr(pos, textEnd - pos), pos, next});
        pos = next;
    }
    return lines;
}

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

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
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

// "[name]" → name; nothing for other lines.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return false;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" → key and value; false for lines without "=" and comments.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = TrimLeft(line.substr(eq + 1)); // a trailing blank is part of the value
    return true;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int follow = c < 0x80           ? 0
                     : (c >> 5) == 0x6  ? 1
                     : (c >> 4) == 0xE  ? 2
                     : (c >> 3) == 0x1E ? 3
                                        : -1;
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
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize) {
    const std::size_t maxChars = bufferSize > 0 ? bufferSize - 1 : 0;
    bool exists = false;
    std::string content = ReadWholeFile(path, exists);
    std::string value = defaultValue;
    bool inSection = false;
    for (const Line& line : SplitLines(content)) {
        std::string_view name, k, v;
        if (SectionName(line.text, name)) {
            inSection = EqualsIgnoreCase(name, section);
        } else if (inSection && KeyValue(line.text, k, v) && EqualsIgnoreCase(k, key)) {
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

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    bool exists = false;
    std::string content = ReadWholeFile(path, exists);
    const std::vector<Line> lines = SplitLines(content);
    const std::string eol =
        (!lines.empty() && lines[0].end >= 2 && content[lines[0].end - 2] == '\r') ? "\r\n" : "\n";
    const std::string entry = key + "=" + value;

    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = std::string::npos; // after the section's last non-blank line
    for (const Line& line : lines) {
        std::string_view name, k, v;
        if (SectionName(line.text, name)) {
            if (inSection)
                break; // key not in the section: add it at its end
            inSection = EqualsIgnoreCase(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = line.end;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (KeyValue(line.text, k, v) && EqualsIgnoreCase(k, key)) {
            std::string updated = content.substr(0, line.begin) + entry +
                                  content.substr(line.begin + line.text.size());
            return WriteFileAtomically(path, updated);
        }
        if (!Trim(line.text).empty())
            insertAt = line.end;
    }

    std::string updated;
    if (sectionFound) {
        std::string before = content.substr(0, insertAt);
        if (!before.empty() && before.back() != '\n')
            before += eol;
        updated = before + entry + eol + content.substr(insertAt);
    } else {
        updated = content;
        if (!updated.empty() && updated.back() != '\n')
            updated += eol;
        updated += "[" + section + "]" + eol + entry + eol;
    }
    return WriteFileAtomically(path, updated);
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    std::string folder = FolderOf(path);
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    mode_t mode = 0644;
    if (stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    bool ok = true;
    const char* p = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
