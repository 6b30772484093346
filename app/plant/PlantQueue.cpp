/*
 * Keeps unsent messages twice, as a deque in memory and as rows of an SQLite table, both in rising
 * id order. The constructor opens the file, loads its rows, takes over the old text queue and only
 * then cuts the result to the byte limit. After that Push appends through Insert, dropping a block
 * first when space runs out, and PopFront removes from the front of both copies. Reads are served
 * from memory; the table is read back only at start. A null m_pDb means memory only, and Load,
 * Migrate, Insert, DropBlock and PopFront test for it.
 */
#include "PlantQueue.h"

#include "AtomicFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Milliseconds SQLite waits for a lock held by another connection before a statement fails; the
// calling thread stands still meanwhile.
constexpr int kBusyMs = 2000;

// Binds two ids and runs a statement that returns no rows.
bool RunRange(sqlite3* db, const char* sql, std::int64_t a, std::int64_t b) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(st, 1, a);
    sqlite3_bind_int64(st, 2, b);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}
} // namespace

CPlantQueue::CPlantQueue(std::string path, std::int64_t maxBytes, std::string legacyTextPath)
    : m_strPath(std::move(path)), m_nMaxBytes(maxBytes) {
    if (!m_strPath.empty() && !Open()) {
        // A damaged file is set aside once, so the station keeps a queue on disk.
        const std::string aside = m_strPath + ".damaged";
        // A failed Open can leave a handle or a statement behind, so they are released before the
        // file is moved. The -wal and -shm files belong to the old database and must not meet the
        // new one the second Open creates.
        Close();
        std::rename(m_strPath.c_str(), aside.c_str());
        std::remove((m_strPath + "-wal").c_str());
        std::remove((m_strPath + "-shm").c_str());
        if (!Open()) {
            Close();
            m_strProblem = "cannot use " + m_strPath + "; messages are kept in memory only";
        } else {
            m_strProblem = m_strPath + " could not be read; moved to " + aside;
        }
    }
    Load();
    if (!legacyTextPath.empty())
        Migrate(legacyTextPath);
    // The file can hold more than the limit, for instance after QueueMB was lowered or the text
    // queue was added. Nothing is in flight yet, so no message is protected.
    if (m_nBytes > m_nMaxBytes)
        DropBlock(m_nBytes - m_nMaxBytes, 0);
}

CPlantQueue::~CPlantQueue() {
    Close();
}

// A check of the shape, not a JSON parse: "{}" is the shortest payload that passes. Load and
// Migrate discard what fails it but Push does not ask, so a payload must start with '{' and end
// with '}' to survive a restart.
bool CPlantQueue::Plausible(const SPlantRecord& r) {
    return !r.strKind.empty() && r.strKind.find('\t') == std::string::npos &&
           r.strPayload.size() >= 2 && r.strPayload.front() == '{' && r.strPayload.back() == '}';
}

bool CPlantQueue::Open() {
    // Made (or narrowed) to the owner's alone before SQLite opens it: its journal files take
    // the same mode.
    const int fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // O_CREAT sets the mode only on a new file. The descriptor is closed before SQLite opens the
    // file, because closing any descriptor of a file drops the POSIX locks the process holds on
    // it.
    fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(m_strPath.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_pDb, kBusyMs);
    // WAL without a sync per message: a crash of the station loses nothing; a power cut may
    // lose the last messages, as a buffered append would.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("CREATE TABLE IF NOT EXISTS queue(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, "
              "payload TEXT NOT NULL)"))
        return false;
    return sqlite3_prepare_v2(m_pDb, "INSERT INTO queue(id, kind, payload) VALUES(?, ?, ?)", -1,
                              &m_pInsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_pDb, "DELETE FROM queue WHERE id <= ?", -1, &m_pDeleteUpTo,
                              nullptr) == SQLITE_OK;
}

// Statements go before the connection they belong to. Null pointers do no harm here, so this also
// serves after an Open that stopped halfway.
void CPlantQueue::Close() {
    sqlite3_finalize(m_pInsert);
    sqlite3_finalize(m_pDeleteUpTo);
    m_pInsert = m_pDeleteUpTo = nullptr;
    if (m_pDb)
        sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

bool CPlantQueue::Exec(const char* sql) {
    return sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CPlantQueue::Load() {
    if (!m_pDb)
        return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_pDb, "SELECT id, kind, payload FROM queue ORDER BY id", -1, &st,
                           nullptr) != SQLITE_OK)
        return;
    std::vector<std::int64_t> bad;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto* payload = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        SEntry e{sqlite3_column_int64(st, 0),
                 {kind ? kind : "",
                  payload ? std::string(payload, sqlite3_column_bytes(st, 2)) : std::string()}};
        // Raised for refused rows too, so that a new message cannot meet an id already in the
        // table: rows 5 and 9 make the next id 10.
        m_nNextId = std::max(m_nNextId, e.nId + 1);
        if (!Plausible(e.record)) {
            ++m_nSkipped;
            bad.push_back(e.nId);
            continue;
        }
        m_nBytes += Cost(e.record);
        m_records.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    // Deleted only once the SELECT is finalized, so the table does not change under the running
    // read.
    for (const std::int64_t id : bad)
        RunRange(m_pDb, "DELETE FROM queue WHERE id >= ? AND id <= ?", id, id);
}

void CPlantQueue::Migrate(const std::string& legacyPath) {
    std::string content;
    if (ReadWholeFile(legacyPath, content) != FileReadResult::Read)
        return;
    // One transaction for the whole takeover, so a crash halfway leaves no rows that the old file
    // would then bring in a second time.
    if (m_pDb)
        Exec("BEGIN");
    bool written = true;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) { // cut short by a crash
            ++m_nSkipped;
            break;
        }
        const std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        // Only the first tab splits the line, so a payload may contain tabs.
        const auto tab = line.find('\t');
        SEntry e{m_nNextId, {}};
        if (tab != std::string::npos)
            e.record = {line.substr(0, tab), line.substr(tab + 1)};
        if (tab == std::string::npos || !Plausible(e.record)) {
            ++m_nSkipped;
            continue;
        }
        // Insert stands on the left so that it still runs after an earlier failure and the message
        // at least reaches memory.
        written = Insert(e) && written;
        ++m_nMigrated;
    }
    // The old file goes only once its messages are safely in the new one.
    if (m_pDb && written && Exec("COMMIT"))
        std::remove(legacyPath.c_str());
    else if (m_pDb)
        Exec("ROLLBACK");
}

bool CPlantQueue::Insert(SEntry& entry) {
    entry.nId = m_nNextId++;
    m_nBytes += Cost(entry.record);
    m_records.push_back(entry);
    // Memory only by choice (empty path) counts as success; with a file that could not be opened,
    // each insert reports a failed write.
    if (!m_pDb)
        return m_strPath.empty();
    // SQLITE_STATIC makes SQLite read the strings in place, so they are bound from the stored
    // record, which stays put until the step is done.
    const SPlantRecord& r = m_records.back().record;
    sqlite3_reset(m_pInsert);
    sqlite3_bind_int64(m_pInsert, 1, entry.nId);
    sqlite3_bind_text(m_pInsert, 2, r.strKind.data(), static_cast<int>(r.strKind.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(m_pInsert, 3, r.strPayload.data(), static_cast<int>(r.strPayload.size()),
                      SQLITE_STATIC);
    const bool ok = sqlite3_step(m_pInsert) == SQLITE_DONE;
    sqlite3_reset(m_pInsert);
    return ok;
}

bool CPlantQueue::DropBlock(std::int64_t bytes, std::size_t protectedCount) {
    // With a limit of 64 MB, a message 100 bytes too large for the free space frees at least
    // 4194304 bytes, so the next pushes need no drop until that is used up.
    const std::int64_t want = std::max(bytes, m_nMaxBytes / 16);
    const std::size_t first = std::min(protectedCount, m_records.size());
    const std::int64_t protectedId = first > 0 ? m_records[first - 1].nId : 0;
    std::int64_t freed = 0;
    std::size_t dropped = 0;
    for (const char* kind : {"part", "event"}) {
        std::int64_t lastId = -1;
        for (std::size_t i = first; i < m_records.size() && freed < want; ++i) {
            SEntry& e = m_records[i];
            if (e.nId < 0 || e.record.strKind != kind)
                continue;
            freed += Cost(e.record);
            lastId = e.nId;
            // Ids count up from 1, so a negative one can serve as the mark for the single erase
            // below.
            e.nId = -e.nId; // marked
            ++dropped;
        }
        // The events pass needs no filter for parts: it runs only when the parts pass fell short,
        // and that pass then took each part behind the protected ones.
        if (lastId > 0 && m_pDb)
            RunRange(m_pDb,
                     std::string(kind) == "part"
                         ? "DELETE FROM queue WHERE id > ? AND id <= ? AND kind = 'part'"
                         : "DELETE FROM queue WHERE id > ? AND id <= ?",
                     protectedId, lastId);
        if (freed >= want)
            break;
    }
    if (dropped == 0)
        return false;
    m_records.erase(std::remove_if(m_records.begin() + static_cast<std::ptrdiff_t>(first),
                                   m_records.end(), [](const SEntry& e) { return e.nId < 0; }),
                    m_records.end());
    m_nBytes -= freed;
    m_nDropped += static_cast<std::int64_t>(dropped);
    return true;
}

bool CPlantQueue::Push(SPlantRecord record, std::size_t protectedCount) {
    const std::int64_t cost = Cost(record);
    // True although the message is lost: the result speaks only of disk writes, and the loss shows
    // in TakeDropped.
    if (cost > m_nMaxBytes) {
        ++m_nDropped;
        return true;
    }
    if (m_nBytes + cost > m_nMaxBytes)
        DropBlock(m_nBytes + cost - m_nMaxBytes, protectedCount);
    if (m_nBytes + cost > m_nMaxBytes) { // everything left is in flight
        ++m_nDropped;
        return true;
    }
    SEntry e{0, std::move(record)};
    return Insert(e);
}

void CPlantQueue::PopFront(std::size_t count) {
    count = std::min(count, m_records.size());
    if (count == 0)
        return;
    // Read before the entries go. Ids rise along the queue, so one DELETE covers the popped rows:
    // popping 3 of 4, 5, 8, 9 deletes up to 8.
    const std::int64_t lastId = m_records[count - 1].nId;
    for (std::size_t i = 0; i < count; ++i) {
        m_nBytes -= Cost(m_records.front().record);
        m_records.pop_front();
    }
    if (!m_pDb)
        return;
    sqlite3_reset(m_pDeleteUpTo);
    sqlite3_bind_int64(m_pDeleteUpTo, 1, lastId);
    sqlite3_step(m_pDeleteUpTo);
    sqlite3_reset(m_pDeleteUpTo);
}

std::int64_t CPlantQueue::TakeDropped() {
    const std::int64_t n = m_nDropped;
    m_nDropped = 0;
    return n;
}
