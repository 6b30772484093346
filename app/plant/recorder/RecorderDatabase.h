#pragma once
// The recorder's side of the plant database, through libpq: the connection, the schema's
// migrations, and one batch of checked messages written in one transaction. Every statement
// carries the data as parameters (JSON documents unpacked by the server), never as SQL text.
// A part whose key (station, run, seq) is already stored changes nothing, the hourly rollup
// included. One object per thread.
#include "RecorderMessage.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct pg_conn;

// The schema versions this build knows, in order (migrations/NNN_*.sql).
struct SMigration {
    int nVersion;
    const char* pszName;
    const char* pszSql;
};
const std::vector<SMigration>& RecorderMigrations();
int LatestSchemaVersion();

enum class EWriteResult {
    kOk,
    kConnectionLost, // reconnect and write the same batch again
    kRetry,          // a deadlock or a serialization conflict: write the same batch again
    kFailed,         // the server refused the data itself (`problem` says why)
};

struct SBatchCounts {
    std::int64_t nPartsNew = 0; // stored now (repeats not counted)
    std::int64_t nEventsNew = 0;
};

class CRecorderDatabase {
public:
    CRecorderDatabase() = default;
    ~CRecorderDatabase();
    CRecorderDatabase(const CRecorderDatabase&) = delete;
    CRecorderDatabase& operator=(const CRecorderDatabase&) = delete;

    // A libpq connection string (the password comes from a password file, never from here).
    bool Connect(const std::string& conninfo, std::string& problem);
    bool IsConnected() const;
    void Disconnect();

    // Brings the schema to `upTo` (default: the latest), each step in its own transaction,
    // under a lock so recorders starting together take turns. A database of a newer version
    // than this build knows is refused with a sentence in `problem`.
    bool Migrate(std::string& problem, int upTo = 0);
    int SchemaVersion(); // 0 for an empty database, -1 on error

    // Writes the batch (parts, events, statuses; repeats within the batch are dropped) and
    // adds `refused` (reason -> count) to the counts in the table "refused".
    EWriteResult Write(const std::vector<SRecord>& records, const std::map<QString, int>& refused,
                       SBatchCounts& counts, std::string& problem);

    // Drops the month partitions older than `months` whole months before this one.
    int DropOlderThanMonths(int months, std::string& problem);

    // Runs one statement without parameters; for tests and tools.
    bool Exec(const std::string& sql, std::string& problem);

private:
    EWriteResult Fail(const char* what, struct pg_result* result, std::string& problem);
    EWriteResult Ids(const char* table, const QStringList& names, QHash<QString, int>& cache,
                     std::string& problem);
    EWriteResult EnsureMonths(const std::set<std::int64_t>& monthStartsMs, std::string& problem);

    pg_conn* m_pConn = nullptr;
    QHash<QString, int> m_stations, m_products;
    int m_nIdPasses = 0;
    std::set<std::int64_t> m_months; // month starts (ms, UTC) whose partitions exist
};
