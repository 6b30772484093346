// A revert of the teach record: the files of one save put back as they were before it.
#include "TeachRecord.h"

#include "AppUtil.h"
#include "AtomicFile.h"
#include "ProfileLines.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Where one section's lines lie in the text: the header line (npos for the keys before the
// first header) and the lines up to the next header.
struct SSectionSpan {
    std::size_t nHeaderBegin = std::string::npos;
    std::size_t nHeaderEnd = 0;
    std::size_t nBodyEnd = 0;     // start of the next header, or the end of the text
    std::size_t nLastLineEnd = 0; // just past the last non-blank line (the header's if none)
    bool bLastLineEnded = true;   // that line has its line ending
    bool bFound = false;
};

SSectionSpan FindSection(const std::vector<ProfileLine>& lines, const std::string& text,
                         const std::string& section) {
    SSectionSpan span;
    bool inside = section.empty(); // keys before the first header belong to section ""
    span.bFound = inside;
    for (const ProfileLine& line : lines) {
        std::string_view name;
        if (ProfileSectionName(line.text, name)) {
            if (inside) {
                span.nBodyEnd = line.begin;
                return span;
            }
            if (ProfileNamesEqual(name, section)) {
                inside = span.bFound = true;
                span.nHeaderBegin = line.begin;
                span.nHeaderEnd = span.nLastLineEnd = line.end;
                span.bLastLineEnded = line.end > line.begin + line.text.size();
            }
            continue;
        }
        if (inside && !IsBlank(line.text)) {
            span.nLastLineEnd = line.end;
            span.bLastLineEnded = line.end > line.begin + line.text.size();
        }
    }
    span.nBodyEnd = text.size();
    return span;
}

// The key's line inside the section's span; null when it is not there.
const ProfileLine* FindKey(const std::vector<ProfileLine>& lines, const SSectionSpan& span,
                           const std::string& key, std::string_view& value) {
    const std::size_t from = span.nHeaderBegin == std::string::npos ? 0 : span.nHeaderEnd;
    for (const ProfileLine& line : lines) {
        if (line.begin < from || line.begin >= span.nBodyEnd)
            continue;
        std::string_view name;
        if (ProfileKeyValue(line.text, name, value) && ProfileNamesEqual(name, key))
            return &line;
    }
    return nullptr;
}

void PutBack(std::string& text, const STeachChange& change, const std::string& eol) {
    const std::vector<ProfileLine> lines = SplitProfileLines(text);
    const SSectionSpan span = FindSection(lines, text, change.strSection);
    std::string_view value;
    const ProfileLine* line = span.bFound ? FindKey(lines, span, change.strKey, value) : nullptr;
    if (change.strOldValue.empty()) { // the key did not exist before the save
        if (line)
            text.erase(line->begin, line->end - line->begin);
        return;
    }
    const std::string keyLine = change.strKey + "=" + change.strOldValue + eol;
    if (line) {
        // Only the value changes: the key keeps its spelling and the blanks around "=".
        const std::size_t valueBegin = static_cast<std::size_t>(value.data() - text.data());
        const std::size_t lineTextEnd = line->begin + line->text.size();
        text.replace(valueBegin, lineTextEnd - valueBegin, change.strOldValue);
    } else if (span.bFound) {
        std::string insert = keyLine;
        if (!span.bLastLineEnded)
            insert = eol + insert;
        text.insert(span.nLastLineEnd, insert);
    } else {
        FinishLastProfileLine(text, eol);
        text += "[" + change.strSection + "]" + eol + keyLine;
    }
}

// A section whose keys the save all added and that holds nothing now was made by the save.
void RemoveEmptySection(std::string& text, const std::string& section) {
    if (section.empty())
        return;
    const std::vector<ProfileLine> lines = SplitProfileLines(text);
    const SSectionSpan span = FindSection(lines, text, section);
    if (!span.bFound || span.nHeaderBegin == std::string::npos ||
        span.nLastLineEnd != span.nHeaderEnd)
        return;
    text.erase(span.nHeaderBegin, span.nBodyEnd - span.nHeaderBegin);
}

} // namespace

std::string RevertedProfileText(const std::string& content,
                                const std::vector<STeachChange>& changes) {
    std::string text = content;
    const std::string eol = ProfileLineEnding(content);
    for (const STeachChange& change : changes)
        PutBack(text, change, eol);
    std::map<std::string, bool> addedOnly; // lower-case section -> every key of it was added
    for (const STeachChange& change : changes) {
        auto [it, inserted] = addedOnly.emplace(Lower(change.strSection), true);
        it->second = it->second && change.strOldValue.empty();
    }
    for (const STeachChange& change : changes)
        if (addedOnly[Lower(change.strSection)])
            RemoveEmptySection(text, change.strSection);
    return text;
}

bool RevertTeachSave(const STeachSave& save) {
    const std::string app = CAppUtil::GetAppFolder();
    std::vector<std::pair<std::string, std::vector<STeachChange>>> files; // in order of the save
    for (const STeachChange& c : save.changes) {
        if (c.strFile.empty())
            continue;
        const std::string path = c.strFile[0] == '/' ? c.strFile : app + c.strFile;
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const auto& file) { return file.first == path; });
        if (it == files.end())
            it = files.insert(files.end(), {path, {}});
        it->second.push_back(c);
    }
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.first);
    bool ok = true;
    RecordedSave("revert", paths, [&] {
        for (const auto& [path, changes] : files) {
            std::string after;
            const bool written =
                UpdateFileAtomically(path, [&](const std::string& old, std::string& updated) {
                    updated = after = RevertedProfileText(old, changes);
                    return true;
                });
            const bool madeBySave =
                std::all_of(changes.begin(), changes.end(),
                            [](const STeachChange& c) { return c.strOldValue.empty(); });
            if (written && madeBySave && after.find_first_not_of(" \t\r\n") == std::string::npos) {
                std::error_code ec;
                std::filesystem::remove(path, ec); // the save made the file
            }
            ok = written && ok;
        }
        return ok;
    });
    return ok;
}
