#pragma once
// The teach record's side of a save: the keys of the files a save writes are read before and
// after it, and the keys whose values changed go up as one STeachSave through the notifier's
// signal (the document adds the operator and routes it to the part log and the plant).
// GUI thread only.
#include "TeachChange.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The values of every key of some profile files, read at one moment.
class CTeachFileSnapshot {
public:
    explicit CTeachFileSnapshot(std::vector<std::string> paths); // absolute paths
    // The keys whose values differ now from the snapshot, file by file in key order.
    std::vector<STeachChange> Changes() const;

private:
    struct Entry {
        std::string strSection; // as the file spells it
        std::string strKey;
        std::string strValue;
    };
    // (relative file, lower-case section, lower-case key) -> the key as found first
    using Keys = std::map<std::tuple<std::string, std::string, std::string>, Entry>;
    static Keys Read(const std::vector<std::string>& paths);
    std::vector<std::string> m_paths;
    Keys m_keys;
};

class CTeachSaveNotifier : public QObject {
    Q_OBJECT
signals:
    // A save changed stored values (strOperator is left empty for the document to fill).
    void Saved(const STeachSave& save);
};
CTeachSaveNotifier& TeachSaveNotifier();

// The files a save of a product may change: the product folder's profile files and
// "Data/setup.ini".
std::vector<std::string> TeachFiles(const std::string& productFolder);

// One call per save path: reads `files`, runs `save`, and reports the changed keys (nothing
// when none changed). Returns what `save` returned.
bool RecordedSave(const std::string& what, const std::vector<std::string>& files,
                  const std::function<bool()>& save);

// Puts the files of one recorded save back as they were before it and reports that as a save
// "revert": each key gets its old value under the name the file spelled it with, a key that did
// not exist before (old value empty) is removed, and so is a section or a file the save made.
// Each file is replaced whole (atomically). False when a file could not be written; the files
// written before it stay written and are reported.
bool RevertTeachSave(const STeachSave& save);
// The text of a profile file with `changes` (all of this file) put back to their old values.
std::string RevertedProfileText(const std::string& content,
                                const std::vector<STeachChange>& changes);

// The name of a save ("teach page 0", "camera settings", "regions", "opacity", "revert") in the
// running build's language; an unknown name is shown as stored.
QString TeachSaveTitle(const std::string& what);

// The path relative to the application folder (unchanged when outside it).
std::string RelativeToAppFolder(const std::string& path);
