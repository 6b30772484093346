#pragma once
// The messages not yet acknowledged by the broker, in order, mirrored to a small SQLite table
// so that an outage or a restart of the station loses none. Bounded: when a new message would
// pass the limit, the oldest part messages (then the oldest events) after the ones in flight
// are dropped and counted, a block at a time (a sixteenth of the limit), so a full queue costs
// one insert per message and one delete per block whatever its size. One thread only (the
// publisher's).
//
// Each message is one row (kind, payload); an acknowledgement deletes the rows up to it, so
// after a crash only messages in flight go out again (the readers drop repeats). The file is
// the owner's alone (0600). Messages left in the text queue of earlier versions ("<kind>\t
// <payload>" lines) are taken over once at start and that file removed; a line cut short by a
// crash is skipped.
#include <cstdint>
#include <deque>
#include <string>

struct SPlantRecord {
    std::string strKind; // "part" or "event": the topic below the station
    std::string strPayload;
};

struct sqlite3;
struct sqlite3_stmt;

class CPlantQueue {
public:
    // An empty path keeps the queue in memory only. `legacyTextPath`: a text queue of an
    // earlier version to take over (missing is fine).
    CPlantQueue(std::string path, std::int64_t maxBytes, std::string legacyTextPath = {});
    ~CPlantQueue();
    CPlantQueue(const CPlantQueue&) = delete;
    CPlantQueue& operator=(const CPlantQueue&) = delete;

    // Appends; the first `protectedCount` messages (in flight) are never dropped. A message
    // larger than the whole limit is dropped itself. False when a disk write failed (the
    // message is kept in memory all the same).
    bool Push(SPlantRecord record, std::size_t protectedCount = 0);
    // Removes the oldest `count` messages.
    void PopFront(std::size_t count);

    std::size_t Size() const { return m_records.size(); }
    const SPlantRecord& At(std::size_t i) const { return m_records[i].record; }
    std::int64_t Bytes() const { return m_nBytes; }
    // Messages dropped to keep the limit since the last call; resets the count.
    std::int64_t TakeDropped();
    // Messages of the file (or of the old text queue) that could not be read back at start.
    std::int64_t SkippedLines() const { return m_nSkipped; }
    // Messages taken over from the old text queue.
    std::int64_t Migrated() const { return m_nMigrated; }
    // Why the file cannot be used (the queue then lives in memory only); empty when fine.
    const std::string& Problem() const { return m_strProblem; }

private:
    struct SEntry {
        std::int64_t nId;
        SPlantRecord record;
    };
    static std::int64_t Cost(const SPlantRecord& r) {
        return static_cast<std::int64_t>(r.strKind.size() + r.strPayload.size() + 2);
    }
    static bool Plausible(const SPlantRecord& r);
    bool Open();
    void Close();
    void Load();
    void Migrate(const std::string& legacyPath);
    bool Insert(SEntry& entry);
    bool Exec(const char* sql);
    // Drops at least `bytes` (whole messages), parts first; false when nothing could go.
    bool DropBlock(std::int64_t bytes, std::size_t protectedCount);

    std::string m_strPath;
    std::int64_t m_nMaxBytes;
    std::deque<SEntry> m_records;
    std::int64_t m_nBytes = 0;
    std::int64_t m_nNextId = 1; // ids of messages kept in memory only
    std::int64_t m_nDropped = 0;
    std::int64_t m_nSkipped = 0;
    std::int64_t m_nMigrated = 0;
    std::string m_strProblem;
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    sqlite3_stmt* m_pDeleteUpTo = nullptr;
};
