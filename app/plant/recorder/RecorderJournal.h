#pragma once
// The recorder's on-disk journal of received messages. libmosquitto acknowledges a QoS 1
// message to the broker by itself; the message callback appends the message here (one write
// to the kernel) before it returns, so a message the broker considers delivered survives a
// kill -9 of the recorder and is written to the database at the next start.
//
// The journal is a row of segment files beside `path` (`path.1`, `path.2`, ...; `path` itself
// is the lock and may hold the entries of an older recorder). Appends go to the last segment;
// a full one (kSegmentEntries or kSegmentBytes) is synced and a new one begun; a segment whose
// entries are all committed is removed. So under a stream that never pauses the journal holds
// about the uncommitted entries and one segment, never everything received. After a kill the
// entries of a partly committed segment come back whole: a few thousand messages stored again,
// which the database's keys turn into nothing.
//
// Thread-safe: Append from the network thread, the rest from the writer.
#include <QByteArray>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct SJournalEntry {
    QByteArray topic;
    QByteArray payload;
    bool bOversized = false; // the payload was too large and not kept
};

class CRecorderJournal {
public:
    static constexpr std::int64_t kSegmentEntries = 4096;
    static constexpr std::int64_t kSegmentBytes = 8 << 20;

    CRecorderJournal() = default;
    ~CRecorderJournal();
    CRecorderJournal(const CRecorderJournal&) = delete;
    CRecorderJournal& operator=(const CRecorderJournal&) = delete;

    // Opens (creates) and locks the journal; false with `problem` said when another recorder
    // holds it or it cannot be opened. `left` gets the entries of the segments a previous run
    // left, oldest first (a torn last entry, from a kill in the middle of a write, is cut off).
    bool Open(const std::string& path, std::vector<SJournalEntry>& left, std::string& problem);
    // False when the write failed (disk full): the caller must not rely on the entry.
    bool Append(const SJournalEntry& entry);
    // Pushes what was appended to the disk (bounds what a power cut can take).
    void Sync();
    // Called after a commit: `count` more entries, in the order they were appended (or left
    // from the previous run), are stored. Segments holding only stored entries are removed.
    void Committed(std::int64_t count);
    // Entries held and not yet committed.
    std::int64_t Appended();
    // Segment files on disk now (the lock file counted while it holds entries).
    std::size_t SegmentCount();

private:
    struct SSegment {
        std::string strPath;
        int nFd = -1;
        std::int64_t nEntries = 0;
        std::int64_t nBytes = 0;
        bool bLockFile = false; // `path` itself: emptied, never removed
    };
    bool StartSegment(std::string& problem);
    void Drop(SSegment& segment);

    std::mutex m_mutex;
    std::string m_strPath;
    int m_nLockFd = -1;
    std::deque<SSegment> m_segments; // oldest first; the last one takes the appends
    std::int64_t m_nCommitted = 0;   // of the entries in m_segments, from the front
    std::int64_t m_nNext = 1;        // number of the next segment file
};
