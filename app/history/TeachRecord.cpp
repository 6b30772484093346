/*
 * Finds which profile keys a save changed by comparing the files before and after it, and
 * announces them in one signal. RecordedSave drives the sequence: it takes a CTeachFileSnapshot,
 * runs the save, has the snapshot compare itself with the disk, and hands the differences to
 * Report, which emits through the shared notifier. The snapshot must be taken before the first
 * write, because the old values are read from the files themselves.
 */
#include "TeachRecord.h"

#include "AppUtil.h"
#include "AtomicFile.h"
#include "ProductSettings.h"
#include "ProfileFile.h"
#include "ProfileLines.h"
#include "ValueForms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

// QT_TRANSLATE_NOOP only marks a literal for extraction and yields it unchanged, so the lookup
// happens at each call. "teach page 2" matches by its prefix, and the "2" goes into %1.
QString TeachSaveTitle(const std::string& what) {
    static const char* const kTitles[][2] = {
        {"camera settings", QT_TRANSLATE_NOOP("CTeachRecord", "camera settings")},
        {"regions", QT_TRANSLATE_NOOP("CTeachRecord", "regions")},
        {"opacity", QT_TRANSLATE_NOOP("CTeachRecord", "opacity")},
        {"revert", QT_TRANSLATE_NOOP("CTeachRecord", "revert")},
    };
    for (const auto& title : kTitles)
        if (what == title[0])
            return QCoreApplication::translate("CTeachRecord", title[1]);
    const std::string page = "teach page ";
    if (what.compare(0, page.size(), page) == 0)
        return QCoreApplication::translate("CTeachRecord", "teach page %1")
            .arg(QString::fromStdString(what.substr(page.size())));
    return QString::fromStdString(what);
}

// The folder is cut off as a plain text prefix. RevertTeachSave puts it back in front of a stored
// path that does not begin with "/".
std::string RelativeToAppFolder(const std::string& path) {
    const std::string app = CAppUtil::GetAppFolder();
    if (!app.empty() && path.compare(0, app.size(), app) == 0)
        return path.substr(app.size());
    return path;
}

// m_paths must stay declared before m_keys: members are initialised in declaration order, and Read
// needs the list already moved in.
CTeachFileSnapshot::CTeachFileSnapshot(std::vector<std::string> paths)
    : m_paths(std::move(paths)), m_keys(Read(m_paths)) {}

CTeachFileSnapshot::Keys CTeachFileSnapshot::Read(const std::vector<std::string>& paths) {
    Keys keys;
    for (const std::string& path : paths) {
        std::string content;
        // A file that cannot be read adds no keys, so the keys of a file the save creates are
        // later reported as added.
        if (ReadWholeFile(path, content) != FileReadResult::Read)
            continue;
        const std::string file = RelativeToAppFolder(path);
        std::string section;
        bool firstCopy = true; // only the first copy of a section is read, as the reads do
        std::set<std::string> sections;
        for (const ProfileLine& line : SplitProfileLines(content)) {
            std::string_view name, key, value;
            if (ProfileSectionName(line.text, name)) {
                section = std::string(name);
                firstCopy = sections.insert(Lower(section)).second;
            } else if (firstCopy && ProfileKeyValue(line.text, key, value)) {
                // Names match without case, as the profile reads do; the first copy counts.
                const auto id = std::make_tuple(file, Lower(section), Lower(key));
                // emplace leaves an existing entry alone, so the first of two equal keys stays.
                // The views point into content, which lasts only for this file, hence the string
                // copies.
                keys.emplace(id, Entry{section, std::string(key), std::string(value)});
            }
        }
    }
    return keys;
}

std::vector<STeachChange> CTeachFileSnapshot::Changes() const {
    const Keys now = Read(m_paths);
    std::vector<STeachChange> changes;
    // Names are reported as the file spells them (the file after the save where the key is
    // still there).
    auto report = [&](const std::string& file, const Entry& names, const std::string& before,
                      const std::string& after) {
        changes.push_back({file, names.strSection, names.strKey, before, after});
    };
    for (const auto& [id, entry] : now) {
        const auto old = m_keys.find(id);
        // The empty old value marks an added key; a revert answers it by removing the line.
        if (old == m_keys.end())
            report(std::get<0>(id), entry, "", entry.strValue);
        else if (!SameStoredMeaning(old->second.strValue, entry.strValue))
            report(std::get<0>(id), entry, old->second.strValue, entry.strValue);
    }
    // Removed keys are found only in the snapshot, so they need a second pass and follow the added
    // and changed ones.
    for (const auto& [id, entry] : m_keys)
        if (now.find(id) == now.end())
            report(std::get<0>(id), entry, entry.strValue, "");
    return changes;
}

std::vector<std::string> TeachFiles(const std::string& productFolder) {
    // The files the station's saves write, whether they exist yet or not (a save that makes
    // one is recorded too), and any other profile file of the product.
    std::set<std::string> names = {"BMP.ini", "ROI.ini"};
    for (int camera = 0; camera < kCameraCount; ++camera)
        names.insert(ItemFileName(camera));
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the fixed names above still stand.
    for (const auto& entry : std::filesystem::directory_iterator(productFolder, ec))
        if (entry.path().extension() == ".ini")
            names.insert(entry.path().filename().string());
    std::vector<std::string> files;
    const std::string folder =
        productFolder.empty() || productFolder.back() == '/' ? productFolder : productFolder + "/";
    for (const std::string& name : names)
        files.push_back(folder + name);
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
    const CTeachFileSnapshot before(files);
    const bool ok = save();
    // The comparison runs even when save returned false, since a failed save may already have
    // changed some files.
    Report(what, before.Changes());
    return ok;
}
