#pragma once
// The teach record's side of a save: the keys of the files a save writes are read before and
// after it, and the keys whose values changed go up as one STeachSave through the notifier's
// signal (the document adds the operator and routes it to the part log and the plant).
// GUI thread only.
#include "TeachChange.h"

#include <QObject>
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
    using Keys = std::map<std::tuple<std::string, std::string, std::string>, std::string>;
    static Keys Read(const std::vector<std::string>& paths);
    std::vector<std::string> m_paths;
    Keys m_keys; // (relative file, section, key) -> value; names as first written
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

// Writes back the old values of one recorded save and reports that as a save "revert". A key
// that did not exist before gets an empty value. False when a file could not be written
// (the keys written before stay written and are reported).
bool RevertTeachSave(const STeachSave& save);

// The path relative to the application folder (unchanged when outside it).
std::string RelativeToAppFolder(const std::string& path);
