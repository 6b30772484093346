#pragma once
// The messages not yet acknowledged by the broker, in order, mirrored to a file so that an
// outage or a restart of the station loses none. Bounded: when a new message would pass the
// limit, the oldest part messages (then the oldest events) after the ones in flight are
// dropped and counted. One thread only (the publisher's).
//
// The file holds one line per message, "<kind>\t<payload>"; payloads are compact JSON without
// raw line breaks. New messages are appended; once acknowledged ones make up more than half of
// it, the file is replaced atomically by the rest, and emptied when nothing is left; closing
// the queue drops the acknowledged rest. After a crash, acknowledged messages still in the file
// go out again (the readers drop repeats). A line cut short by a crash is skipped when the
// file is read again.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

struct SPlantRecord {
    std::string strKind; // "part" or "event": the topic below the station
    std::string strPayload;
};

class CPlantQueue {
public:
    // An empty path keeps the queue in memory only.
    CPlantQueue(std::string path, std::int64_t maxBytes);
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
    const SPlantRecord& At(std::size_t i) const { return m_records[i]; }
    std::int64_t Bytes() const { return m_nBytes; }
    // Messages dropped to keep the limit since the last call; resets the count.
    std::int64_t TakeDropped();
    // Lines of the file that could not be read back at start.
    std::int64_t SkippedLines() const { return m_nSkipped; }

private:
    static std::int64_t Cost(const SPlantRecord& r) {
        return static_cast<std::int64_t>(r.strKind.size() + r.strPayload.size() + 2);
    }
    void Load();
    bool Rewrite();
    bool DropOne(std::size_t protectedCount);

    std::string m_strPath;
    std::int64_t m_nMaxBytes;
    std::deque<SPlantRecord> m_records;
    std::int64_t m_nBytes = 0;
    std::int64_t m_nPoppedBytes = 0; // acknowledged bytes still in the file
    std::int64_t m_nDropped = 0;
    std::int64_t m_nSkipped = 0;
    std::FILE* m_pAppend = nullptr;
};
