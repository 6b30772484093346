/*
 * Detects which profile keys a save really changed by comparing the files before and after it, and
 * announces them through one shared notifier. RecordedSave takes a snapshot, runs the save and
 * passes the differences to Report, which emits Saved only when there are some. RevertTeachSave
 * goes the same way, so undoing a save is itself recorded.
 */
#include "TeachRecord.h"

#include "AppUtil.h"
#include "AtomicFile.h"
#include "ProfileFile.h"
#include "ProfileLines.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

std::string RelativeToAppFolder(const std::string& path) {
    const std::string app = CAppUtil::GetAppFolder();
    // A plain prefix cut: the separator goes too only if the application folder ends with one, as
    // the joins elsewhere in this code also require.
    if (!app.empty() && path.compare(0, app.size(), app) == 0)
        return path.substr(app.size());
    return path;
}

CTeachFileSnapshot::CTeachFileSnapshot(std::vector<std::string> paths)
    : m_paths(std::move(paths)), m_keys(Read(m_paths)) {}

CTeachFileSnapshot::Keys CTeachFileSnapshot::Read(const std::vector<std::string>& paths) {
    Keys keys;
    for (const std::string& path : paths) {
        std::string content;
        // A file that cannot be read adds no keys. One that the save creates therefore shows up
        // with each of its keys as new, the old value being empty.
        if (ReadWholeFile(path, content) != FileReadResult::Read)
            continue;
        const std::string file = RelativeToAppFolder(path);
        std::string section;
        for (const ProfileLine& line : SplitProfileLines(content)) {
            std::string_view name, key, value;
            if (ProfileSectionName(line.text, name)) {
                section = std::string(name);
            } else if (ProfileKeyValue(line.text, key, value)) {
                // Names match without case, as the profile reads do; the first copy counts.
                const auto id = std::make_tuple(file, Lower(section), Lower(key));
                keys.emplace(id, std::string(value));
            }
        }
    }
    return keys;
}

std::vector<STeachChange> CTeachFileSnapshot::Changes() const {
    const Keys now = Read(m_paths);
    std::vector<STeachChange> changes;
    // Original spellings of the names come from the files; lower case is what we keep, so
    // report them as read again from the current file.
    auto report = [&](const Keys::key_type& id, const std::string& before,
                      const std::string& after) {
        changes.push_back({std::get<0>(id), std::get<1>(id), std::get<2>(id), before, after});
    };
    // Two passes are needed: this one finds added and changed keys, the one below finds keys that
    // are gone. With A=1, B=2 before and A=3, C=4 now, it reports A from 1 to 3 and C from empty
    // to 4; the second pass reports B from 2 to empty.
    for (const auto& [id, value] : now) {
        const auto old = m_keys.find(id);
        if (old == m_keys.end())
            report(id, "", value);
        else if (old->second != value)
            report(id, old->second, value);
    }
    for (const auto& [id, value] : m_keys)
        if (now.find(id) == now.end())
            report(id, value, "");
    return changes;
}

std::vector<std::string> TeachFiles(const std::string& productFolder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened gives an empty range instead of
    // an exception, and the list may then hold just the setup file.
    for (const auto& entry : std::filesystem::directory_iterator(productFolder, ec))
        if (entry.path().extension() == ".ini")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    const std::string app = CAppUtil::GetAppFolder();
    if (!app.empty())
        files.push_back(app + "Data/setup.ini");
    return files;
}

CTeachSaveNotifier& TeachSaveNotifier() {
    static CTeachSaveNotifier notifier;
    return notifier;
}

namespace {
void Report(const std::string& what, std::vector<STeachChange> changes) {
    if (changes.empty())
        return;
    STeachSave save;
    save.nTimeMs = QDateTime::currentMSecsSinceEpoch();
    save.strWhat = what;
    save.changes = std::move(changes);
    emit TeachSaveNotifier().Saved(save);
}
} // namespace

bool RecordedSave(const std::string& what, const std::vector<std::string>& files,
                  const std::function<bool()>& save) {
    // Must be built before save() runs, since Changes() reads the files again and compares them
    // with what was held here.
    const CTeachFileSnapshot before(files);
    const bool ok = save();
    // Reported even when the save returned false: a save that failed halfway may already have
    // changed some values.
    Report(what, before.Changes());
    return ok;
}

bool RevertTeachSave(const STeachSave& save) {
    const std::string app = CAppUtil::GetAppFolder();
    std::vector<std::string> files;
    for (const STeachChange& c : save.changes) {
        const std::string path =
            c.strFile.empty() || c.strFile[0] == '/' ? c.strFile : app + c.strFile;
        // Changes are listed per key, so one file can occur many times; it needs reading only
        // once.
        if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    bool ok = true;
    RecordedSave("revert", files, [&] {
        for (const STeachChange& c : save.changes) {
            const std::string path = c.strFile[0] == '/' ? c.strFile : app + c.strFile;
            // The write stands before "&& ok" so that it still runs after an earlier failure; the
            // other way round, the first failed key would stop the rest from being restored.
            ok = WriteProfileString(path, c.strSection, c.strKey, c.strOldValue) && ok;
        }
        return ok;
    });
    return ok;
}
