#pragma once
// The recorder's on-disk journal of received messages. libmosquitto acknowledges a QoS 1
// message to the broker by itself; the message callback appends the message here (one write
// to the kernel) before it returns, so a message the broker considers delivered survives a
// kill -9 of the recorder and is written to the database at the next start. Once everything
// appended has been committed, the journal is emptied.
//
// Thread-safe: Append from the network thread, the rest from the writer.
#include <QByteArray>

#include <cstdint>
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
    CRecorderJournal() = default;
    ~CRecorderJournal();
    CRecorderJournal(const CRecorderJournal&) = delete;
    CRecorderJournal& operator=(const CRecorderJournal&) = delete;

    // Opens (creates) and locks the file; false with `problem` said when another recorder
    // holds it or it cannot be opened. `left` gets the entries a previous run did not commit
    // (a torn last entry, from a kill in the middle of a write, is cut off).
    bool Open(const std::string& path, std::vector<SJournalEntry>& left, std::string& problem);
    // False when the write failed (disk full): the caller must not rely on the entry.
    bool Append(const SJournalEntry& entry);
    // Pushes what was appended to the disk (bounds what a power cut can take).
    void Sync();
    // Called after a commit: `count` more entries, in the order they were appended (or left
    // from the previous run), are stored. When that is all of them, the file is emptied.
    void Committed(std::int64_t count);
    std::int64_t Appended();

private:
    std::mutex m_mutex;
    int m_nFd = -1;
    std::int64_t m_nAppended = 0; // since the file was last emptied
    std::int64_t m_nCommitted = 0;
};
