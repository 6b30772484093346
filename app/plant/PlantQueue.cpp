/*
 * Keeps the unsent messages in memory, in order, and mirrors them in a text file with one "kind,
 * tab, payload" line each, so they outlast a restart. Push appends to the file, while PopFront
 * mostly just counts what has become stale in it and rewrites it now and then. The byte limit is
 * kept by dropping old records, but not the protected ones at the head, which are in flight. An
 * empty path means memory only.
 */
#include "PlantQueue.h"

#include "AtomicFile.h"

#include <unistd.h>

CPlantQueue::CPlantQueue(std::string path, std::int64_t maxBytes)
    : m_strPath(std::move(path)), m_nMaxBytes(maxBytes) {
    Load();
}

CPlantQueue::~CPlantQueue() {
    if (m_nPoppedBytes > 0) // acknowledged messages must not go out again after a restart
        Rewrite();
    if (m_pAppend)
        std::fclose(m_pAppend);
}

void CPlantQueue::Load() {
    if (m_strPath.empty())
        return;
    std::string content;
    if (ReadWholeFile(m_strPath, content) != FileReadResult::Read)
        return;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) { // cut short by a crash
            ++m_nSkipped;
            break;
        }
        const std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        const auto tab = line.find('\t');
        // The shortest valid line has a kind, the tab and "{}": for "part" the tab is at 4, so 7
        // characters are needed.
        if (tab == std::string::npos || tab == 0 || line.size() < tab + 3 || line[tab + 1] != '{' ||
            line.back() != '}') {
            ++m_nSkipped;
            continue;
        }
        SPlantRecord r{line.substr(0, tab), line.substr(tab + 1)};
        m_nBytes += Cost(r);
        m_records.push_back(std::move(r));
    }
    // Nothing is in flight yet, so any record may go.
    while (m_nBytes > m_nMaxBytes && DropOne(0)) {
    }
    Rewrite(); // drops the skipped lines and anything over the limit
}

bool CPlantQueue::Rewrite() {
    if (m_strPath.empty())
        return true;
    // Closed before the file is replaced; the next Push opens the new one.
    if (m_pAppend) {
        std::fclose(m_pAppend);
        m_pAppend = nullptr;
    }
    std::string content;
    for (const SPlantRecord& r : m_records)
        content += r.strKind + '\t' + r.strPayload + '\n';
    m_nPoppedBytes = 0;
    return WriteFileAtomically(m_strPath, content);
}

// Drops the oldest unprotected part, and an event only when no such part is left. False means
// nothing could be dropped.
bool CPlantQueue::DropOne(std::size_t protectedCount) {
    for (const char* kind : {"part", "event"}) {
        for (std::size_t i = protectedCount; i < m_records.size(); ++i) {
            if (m_records[i].strKind == kind) {
                m_nBytes -= Cost(m_records[i]);
                m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
                ++m_nDropped;
                return true;
            }
        }
    }
    return false;
}

// False means only that the file could not be written; the record is still in memory then. A
// message dropped for lack of space returns true and shows up in TakeDropped.
bool CPlantQueue::Push(SPlantRecord record, std::size_t protectedCount) {
    const std::int64_t cost = Cost(record);
    if (cost > m_nMaxBytes) {
        ++m_nDropped;
        return true;
    }
    bool dropped = false;
    while (m_nBytes + cost > m_nMaxBytes && DropOne(protectedCount))
        dropped = true;
    if (m_nBytes + cost > m_nMaxBytes) { // everything left is in flight
        ++m_nDropped;
        return true;
    }
    m_nBytes += cost;
    m_records.push_back(std::move(record));
    if (m_strPath.empty())
        return true;
    // Dropped records are still in the file, so it is written anew; that already includes the new
    // record, which must not be appended as well.
    if (dropped)
        return Rewrite();
    if (!m_pAppend)
        m_pAppend = std::fopen(m_strPath.c_str(), "a");
    if (!m_pAppend)
        return false;
    const SPlantRecord& r = m_records.back();
    const std::string line = r.strKind + '\t' + r.strPayload + '\n';
    const bool ok = std::fwrite(line.data(), 1, line.size(), m_pAppend) == line.size() &&
                    std::fflush(m_pAppend) == 0;
    return ok;
}

void CPlantQueue::PopFront(std::size_t count) {
    for (std::size_t i = 0; i < count && !m_records.empty(); ++i) {
        m_nBytes -= Cost(m_records.front());
        m_nPoppedBytes += Cost(m_records.front());
        m_records.pop_front();
    }
    if (m_strPath.empty())
        return;
    if (m_records.empty()) {
        if (m_pAppend) {
            std::fflush(m_pAppend);
            // The file is open for appending, so the next line lands at the new end, 0.
            if (ftruncate(fileno(m_pAppend), 0) == 0)
                m_nPoppedBytes = 0;
        } else {
            Rewrite();
        }
    } else if (m_nPoppedBytes > m_nBytes) {
        Rewrite();
    }
}

// Reading resets the count, so each drop is reported once; the caller keeps the total.
std::int64_t CPlantQueue::TakeDropped() {
    const std::int64_t n = m_nDropped;
    m_nDropped = 0;
    return n;
}
