/*
 * Stores batches of records in PostgreSQL over a single libpq connection, one transaction for each
 * batch. Write first turns station and product names into ids and makes the month partitions,
 * using caches, then hands the rows as JSON to the statements at the top. The part and event
 * statements go on only with the rows they really inserted, so a batch sent twice is not counted
 * twice there. Errors pass through Fail, which rolls back and tells the caller whether to
 * reconnect, retry or give up. Migrate has to run before the first Write.
 */
#include "RecorderDatabase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <libpq-fe.h>

#include <algorithm>
#include <tuple>

namespace {
// Unpacks the batch's parts, stores the new ones with their items, and adds just those to
// the hourly rollup and the item names, all in one statement.
const char* const kPartsSql = R"(
WITH src AS (
    SELECT * FROM jsonb_to_recordset($1::jsonb) AS s(st int, run bigint, seq bigint, pt bigint,
        sent bigint, pr int, op text, ok bool, present bool, tout bool, trig text, frames bigint[],
        pns bigint[], ci smallint, co smallint, ims real, items jsonb)),
ins AS (
    INSERT INTO parts (station_id, run, seq, part_time, sent_time, product_id, operator, ok,
                       present, timed_out, trigger, frames, part_numbers, cameras_inspected,
                       cameras_ok, inspect_ms)
    SELECT st, run, seq, to_timestamp(pt / 1000.0), to_timestamp(sent / 1000.0), pr, op, ok,
           present, tout, trig, frames, pns, ci, co, ims FROM src
    ON CONFLICT DO NOTHING
    RETURNING station_id, run, seq, part_time, product_id, ok),
new_items AS (
    SELECT ins.station_id, ins.run, ins.seq, ins.part_time, ins.product_id, it.*
    FROM ins JOIN src ON src.st = ins.station_id AND src.run = ins.run AND src.seq = ins.seq
    CROSS JOIN LATERAL jsonb_to_recordset(src.items) AS it(no smallint, cam smallint,
        val double precision, lo double precision, hi double precision, vd smallint, rs text,
        nm text)),
ins_items AS (
    INSERT INTO item_values (station_id, run, seq, part_time, item_no, camera, value, lo, hi,
                             verdict, reason)
    SELECT station_id, run, seq, part_time, no, cam, val, lo, hi, vd, rs FROM new_items),
names AS (
    INSERT INTO item_names (product_id, item_no, name, lo, hi)
    SELECT DISTINCT ON (product_id, no) product_id, no, nm, lo, hi FROM new_items
    ORDER BY product_id, no, part_time DESC
    ON CONFLICT (product_id, item_no) DO UPDATE SET name = excluded.name, lo = excluded.lo,
        hi = excluded.hi),
roll AS (
    SELECT date_trunc('hour', part_time AT TIME ZONE 'UTC') AT TIME ZONE 'UTC' AS hour,
           station_id, product_id, 0 AS item_no, count(*) AS n, count(*) FILTER (WHERE ok) AS n_ok,
           count(*) FILTER (WHERE NOT ok) AS n_ng, 0::bigint AS n_values,
           0::double precision AS sum, 0::double precision AS sumsq,
           NULL::double precision AS min, NULL::double precision AS max
    FROM ins GROUP BY 1, 2, 3
    UNION ALL
    SELECT date_trunc('hour', part_time AT TIME ZONE 'UTC') AT TIME ZONE 'UTC', station_id,
           product_id, no, count(*), count(*) FILTER (WHERE vd = 0), count(*) FILTER (WHERE vd <> 0),
           count(val), coalesce(sum(val), 0), coalesce(sum(val * val), 0), min(val), max(val)
    FROM new_items GROUP BY 1, 2, 3, 4),
up AS (
    INSERT INTO rollup_hourly AS r
    SELECT * FROM roll ORDER BY hour, station_id, product_id, item_no
    ON CONFLICT (hour, station_id, product_id, item_no) DO UPDATE SET
        n = r.n + excluded.n, n_ok = r.n_ok + excluded.n_ok, n_ng = r.n_ng + excluded.n_ng,
        n_values = r.n_values + excluded.n_values, sum = r.sum + excluded.sum,
        sumsq = r.sumsq + excluded.sumsq, min = least(r.min, excluded.min),
        max = greatest(r.max, excluded.max))
SELECT count(*) FROM ins)";

// The limit changes come from the rows ins returns, so an event stored before adds none again.
// Ordinality counts from 1: a teach_saved event with three changes gives idx 1, 2 and 3, and one
// without a changes key gives no rows.
const char* const kEventsSql = R"(
WITH src AS (
    SELECT * FROM jsonb_to_recordset($1::jsonb) AS s(st int, run bigint, seq bigint, t bigint,
                                                     kind text, details jsonb)),
ins AS (
    INSERT INTO events (station_id, run, seq, event_time, kind, details)
    SELECT st, run, seq, to_timestamp(t / 1000.0), kind, details FROM src
    ON CONFLICT DO NOTHING
    RETURNING station_id, run, seq, event_time, kind, details),
changes AS (
    INSERT INTO limit_changes (station_id, run, seq, idx, change_time, operator, what, file,
                               section, key, old_value, new_value)
    SELECT ins.station_id, ins.run, ins.seq, c.idx::int, ins.event_time,
           coalesce(ins.details->>'operator', ''), coalesce(ins.details->>'what', ''),
           c.ch->>'file', c.ch->>'section', c.ch->>'key', c.ch->>'old', c.ch->>'new'
    FROM ins CROSS JOIN LATERAL
        jsonb_array_elements(coalesce(ins.details->'changes', '[]')) WITH ORDINALITY AS c(ch, idx)
    WHERE ins.kind = 'teach_saved')
SELECT count(*) FROM ins)";

// An UPDATE that matches several source rows for one station would use an arbitrary one, so Write
// sends at most one per station. last_seen is the database's clock at the write, not the time in
// the message.
const char* const kStatusSql = R"(
UPDATE stations s SET online = x.online, last_seen = now(), status = x.status
FROM jsonb_to_recordset($1::jsonb) AS x(st int, online bool, status jsonb)
WHERE s.station_id = x.st)";

// These counts add up, 7 stored and 3 new giving 10, with no key to recognise a repeat, so they
// belong in the same transaction as their batch.
const char* const kRefusedSql = R"(
INSERT INTO refused AS r (reason, n)
SELECT key, value::bigint FROM jsonb_each_text($1::jsonb)
ON CONFLICT (reason) DO UPDATE SET n = r.n + excluded.n)";

// Gives the key for m_months, in UTC like the database session. 1710669600000, which is 17 March
// 2024 10:00, becomes 1709251200000, the first of March at midnight, so all parts of a month share
// one entry.
std::int64_t MonthStartMs(std::int64_t ms) {
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), QTimeZone::utc())
        .toMSecsSinceEpoch();
}

// A missing value goes as JSON null, not 0, so that count, sum, min and max in the rollup pass
// over it.
QJsonValue Optional(bool has, double value) {
    return has ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

std::string Json(const QJsonArray& a) {
    return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

CRecorderDatabase::~CRecorderDatabase() {
    Disconnect();
}

// Closes any earlier connection first, so it also serves for reconnecting. After a failure the
// connection object still exists and has to be freed, and its error text is copied before that
// because PQfinish frees it as well.
bool CRecorderDatabase::Connect(const std::string& conninfo, std::string& problem) {
    Disconnect();
    m_pConn = PQconnectdb(conninfo.c_str());
    if (PQstatus(m_pConn) != CONNECTION_OK) {
        problem = PQerrorMessage(m_pConn);
        while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
            problem.pop_back();
        Disconnect();
        return false;
    }
    PQsetNoticeProcessor(
        m_pConn, [](void*, const char*) {}, nullptr);
    // date_trunc('month', now()) in DropOlderThanMonths follows the session's time zone; with UTC
    // it cuts at the same month borders as MonthStartMs.
    return Exec("SET TIME ZONE 'UTC'", problem);
}

bool CRecorderDatabase::IsConnected() const {
    return m_pConn && PQstatus(m_pConn) == CONNECTION_OK;
}

void CRecorderDatabase::Disconnect() {
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = nullptr;
    // The caches go with the connection: the next one may reach a restored database, where the old
    // ids and partitions would not hold.
    m_stations.clear();
    m_products.clear();
    m_months.clear();
}

bool CRecorderDatabase::Exec(const std::string& sql, std::string& problem) {
    if (!m_pConn) {
        problem = "not connected";
        return false;
    }
    PGresult* r = PQexec(m_pConn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        Fail("statement", r, problem);
    else
        PQclear(r);
    return ok;
}

// Takes over the result, which may be null, and frees it. The SQLSTATE and the error text are
// copied first, since PQclear frees the one and the ROLLBACK replaces the other. After the
// ROLLBACK the connection can take a new BEGIN.
EWriteResult CRecorderDatabase::Fail(const char* what, PGresult* result, std::string& problem) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    problem = std::string(what) + ": " + (m_pConn ? PQerrorMessage(m_pConn) : "no connection");
    while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
        problem.pop_back();
    if (result)
        PQclear(result);
    if (m_pConn && PQtransactionStatus(m_pConn) == PQTRANS_INERROR)
        PQclear(PQexec(m_pConn, "ROLLBACK"));
    // Class 08 is a connection exception, 57P an intervention such as a server shutdown, 53300 too
    // many connections. The cause lies with the server and not with the data, so the caller keeps
    // the batch and reconnects.
    if (!IsConnected() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code == "53300")
        return EWriteResult::kConnectionLost;
    // Serialization failure and deadlock: the same work can succeed when it is run again from
    // BEGIN.
    if (code == "40001" || code == "40P01")
        return EWriteResult::kRetry;
    return EWriteResult::kFailed;
}

// Gives -1 when there is no connection or the query fails. Migrate creates the table before it
// asks, so a new database has an empty one, where max is null and coalesce makes it 0.
int CRecorderDatabase::SchemaVersion() {
    if (!m_pConn)
        return -1;
    PGresult* r =
        PQexec(m_pConn, "SELECT CASE WHEN to_regclass('schema_version') IS NULL THEN 0 "
                        "ELSE (SELECT coalesce(max(version), 0) FROM schema_version) END");
    int version = -1;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        version = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    return version;
}

// All steps share one transaction, so a failing one takes the earlier ones back with it and the
// database keeps its old version. With upTo at 0 the target is the latest version: from 2, with 4
// the latest, steps 3 and 4 run.
bool CRecorderDatabase::Migrate(std::string& problem, int upTo) {
    const int target = upTo > 0 ? upTo : LatestSchemaVersion();
    if (!Exec("BEGIN", problem))
        return false;
    // One recorder migrates at a time; the others wait here and then find nothing to do.
    if (!Exec("SELECT pg_advisory_xact_lock(7370000)", problem) ||
        !Exec("CREATE TABLE IF NOT EXISTS schema_version (version int PRIMARY KEY, "
              "applied_at timestamptz NOT NULL DEFAULT now())",
              problem)) {
        Exec("ROLLBACK", problem);
        return false;
    }
    // Read only once the lock is held, so a recorder that waited sees the versions the other one
    // committed. Read earlier, it could try the same steps again.
    const int have = SchemaVersion();
    if (have < 0 || have > LatestSchemaVersion()) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        problem = have < 0 ? "cannot read the schema version"
                           : "the database has schema version " + std::to_string(have) +
                                 ", newer than this recorder knows (" +
                                 std::to_string(LatestSchemaVersion()) +
                                 "); use a newer torvane-recorder";
        return false;
    }
    for (const SMigration& m : RecorderMigrations()) {
        if (m.nVersion <= have || m.nVersion > target)
            continue;
        if (!Exec(m.pszSql, problem) || !Exec("INSERT INTO schema_version (version) VALUES (" +
                                                  std::to_string(m.nVersion) + ")",
                                              problem)) {
            problem = std::string("migration ") + m.pszName + " failed: " + problem;
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
    }
    return Exec("COMMIT", problem);
}

// Fills the cache with an id for each name. The INSERT returns only the names it added, and the
// second SELECT finds those already stored; both use one snapshot, so it cannot see the new rows
// and no name comes twice. If A is stored with id 3 and B is new, the rows are B with its new id
// and A with 3. The table name becomes part of the SQL text, so it has to be a fixed one.
EWriteResult CRecorderDatabase::Ids(const char* table, const QStringList& names,
                                    QHash<QString, int>& cache, std::string& problem) {
    QJsonArray missing;
    for (const QString& n : names)
        if (!cache.contains(n))
            missing.append(n);
    if (missing.isEmpty())
        return EWriteResult::kOk;
    const std::string json = Json(missing);
    const std::string t = table;
    const std::string idColumn = t == "stations" ? "station_id" : "product_id";
    const std::string sql =
        "WITH n AS (SELECT DISTINCT jsonb_array_elements_text($1::jsonb) AS name), "
        "i AS (INSERT INTO " +
        t +
        " (name) SELECT name FROM n ORDER BY name "
        "ON CONFLICT (name) DO NOTHING RETURNING " +
        idColumn +
        ", name) "
        "SELECT " +
        idColumn + ", name FROM i UNION ALL SELECT " + idColumn + ", name FROM " + t +
        " WHERE name IN (SELECT name FROM n)";
    const char* values[] = {json.c_str()};
    PGresult* r = PQexecParams(m_pConn, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        return Fail(table, r, problem);
    for (int i = 0; i < PQntuples(r); ++i)
        cache.insert(QString::fromUtf8(PQgetvalue(r, i, 1)), std::atoi(PQgetvalue(r, i, 0)));
    PQclear(r);
    // A name another recorder inserted after this statement's snapshot is neither returned
    // nor seen: the next statement, with a new snapshot, finds it.
    for (const QJsonValue& n : missing)
        if (!cache.contains(n.toString())) {
            // Allows five more passes after the first, then gives up instead of recursing without
            // end.
            if (++m_nIdPasses <= 5)
                return Ids(table, names, cache, problem);
            m_nIdPasses = 0;
            problem = std::string(table) + ": a name was not found after its insert";
            return EWriteResult::kFailed;
        }
    m_nIdPasses = 0;
    return EWriteResult::kOk;
}

EWriteResult CRecorderDatabase::EnsureMonths(const std::set<std::int64_t>& monthStartsMs,
                                             std::string& problem) {
    for (const std::int64_t m : monthStartsMs) {
        if (m_months.count(m))
            continue;
        const std::string ms = std::to_string(m);
        const char* values[] = {ms.c_str()};
        PGresult* r =
            PQexecParams(m_pConn, "SELECT torvane_ensure_month(to_timestamp($1::bigint / 1000.0))",
                         1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            return Fail("partition", r, problem);
        PQclear(r);
        m_months.insert(m);
    }
    return EWriteResult::kOk;
}

// counts is reset on each call, so a caller that writes in pieces has to add them up itself, as
// WriteBatch does. Both inputs may be empty; the transaction is then empty too.
EWriteResult CRecorderDatabase::Write(const std::vector<SRecord>& records,
                                      const std::map<QString, int>& refused, SBatchCounts& counts,
                                      std::string& problem) {
    counts = {};
    if (!IsConnected()) {
        problem = "not connected";
        return EWriteResult::kConnectionLost;
    }
    QStringList stations, products;
    std::set<std::int64_t> months;
    for (const SRecord& r : records) {
        if (r.eKind == ERecordKind::kRefused)
            continue;
        stations << r.strStation;
        if (r.eKind == ERecordKind::kPart) {
            products << r.part.strProduct;
            months.insert(MonthStartMs(r.part.nPartTimeMs));
        }
    }
    // These run before BEGIN and commit on their own, so the caches hold ids and months that exist
    // even if the batch is rolled back later. Inside the transaction, a rollback would leave
    // cached ids with no row behind them.
    EWriteResult w = Ids("stations", stations, m_stations, problem);
    if (w == EWriteResult::kOk)
        w = Ids("products", products, m_products, problem);
    if (w == EWriteResult::kOk)
        w = EnsureMonths(months, problem);
    if (w != EWriteResult::kOk)
        return w;

    // The batch as JSON rows; a key seen twice in the batch goes in once.
    QJsonArray parts, events, statuses;
    // Station, run and sequence number identify a part or an event, and the first one in the batch
    // stays. For parts this does more than save work: new_items joins back to the source on this
    // key, so two source rows with the same key would give its items twice.
    std::set<std::tuple<int, std::int64_t, std::int64_t>> partKeys, eventKeys;
    std::map<int, QJsonObject> lastStatus;
    for (const SRecord& r : records) {
        if (r.eKind == ERecordKind::kRefused)
            continue;
        const int st = m_stations.value(r.strStation);
        if (r.eKind == ERecordKind::kPart) {
            const SRecordedPart& p = r.part;
            if (!partKeys.insert({st, p.nRun, p.nSeq}).second)
                continue;
            QJsonArray items;
            for (const SRecordedItem& i : p.items)
                items.append(QJsonObject{{"no", i.nItemNo},
                                         {"cam", i.nCamera},
                                         {"val", Optional(i.bHasValue, i.dValue)},
                                         {"lo", Optional(i.bHasLo, i.dLo)},
                                         {"hi", Optional(i.bHasHi, i.dHi)},
                                         {"vd", i.nVerdict},
                                         {"rs", i.strReason},
                                         {"nm", i.strName}});
            // The short keys must match the column list in kPartsSql letter for letter, as
            // jsonb_to_recordset fills a column whose key is missing with null and reports
            // nothing. The numbers go as doubles, which are exact for whole numbers up to 2 to the
            // power of 53.
            parts.append(QJsonObject{{"st", st},
                                     {"run", static_cast<double>(p.nRun)},
                                     {"seq", static_cast<double>(p.nSeq)},
                                     {"pt", static_cast<double>(p.nPartTimeMs)},
                                     {"sent", static_cast<double>(p.nSentMs)},
                                     {"pr", m_products.value(p.strProduct)},
                                     {"op", p.strOperator},
                                     {"ok", p.bOk},
                                     {"present", p.bPresent},
                                     {"tout", p.bTimedOut},
                                     {"trig", p.strTrigger},
                                     {"frames", QJsonArray{static_cast<double>(p.frames[0]),
                                                           static_cast<double>(p.frames[1])}},
                                     {"pns", QJsonArray{static_cast<double>(p.partNumbers[0]),
                                                        static_cast<double>(p.partNumbers[1])}},
                                     {"ci", p.nCamerasInspected},
                                     {"co", p.nCamerasOk},
                                     {"ims", Optional(p.bHasInspectMs, p.dInspectMs)},
                                     {"items", items}});
        } else if (r.eKind == ERecordKind::kEvent) {
            const SRecordedEvent& e = r.event;
            if (!eventKeys.insert({st, e.nRun, e.nSeq}).second)
                continue;
            events.append(QJsonObject{{"st", st},
                                      {"run", static_cast<double>(e.nRun)},
                                      {"seq", static_cast<double>(e.nSeq)},
                                      {"t", static_cast<double>(e.nTimeMs)},
                                      {"kind", e.strKind},
                                      {"details", e.details}});
        } else {
            lastStatus[st] =
                QJsonObject{{"st", st}, {"online", r.status.bOnline}, {"status", r.status.status}};
        }
    }
    for (const auto& [st, s] : lastStatus)
        statuses.append(s);
    QJsonObject refusedCounts;
    for (const auto& [reason, n] : refused)
        refusedCounts.insert(reason, n);

    std::string ignored;
    // Exec gives back only a bool, so Fail is asked again for the kind of error. With no result to
    // read a code from, it can tell a lost connection from other failures but nothing finer.
    if (!Exec("BEGIN", problem))
        return Fail("begin", nullptr, problem);
    struct SStep {
        const char* what;
        const char* sql;
        std::string json;
        std::int64_t* count;
    };
    // The parts step also feeds rollup_hourly, where item number 0 counts whole parts. sum and
    // sumsq are kept because they can be added up across batches and still give mean and spread:
    // values 2 and 4 make n_values 2, sum 6 and sumsq 20, so the mean is 3 and the variance 20/2 -
    // 9 = 1. least and greatest ignore null, so an hour without values takes the first that comes.
    const SStep steps[] = {
        {"parts", kPartsSql, parts.isEmpty() ? "" : Json(parts), &counts.nPartsNew},
        {"events", kEventsSql, events.isEmpty() ? "" : Json(events), &counts.nEventsNew},
        {"status", kStatusSql, statuses.isEmpty() ? "" : Json(statuses), nullptr},
        {"refused", kRefusedSql,
         refusedCounts.isEmpty()
             ? ""
             : QJsonDocument(refusedCounts).toJson(QJsonDocument::Compact).toStdString(),
         nullptr},
    };
    for (const SStep& s : steps) {
        if (s.json.empty())
            continue;
        const char* values[] = {s.json.c_str()};
        PGresult* r = PQexecParams(m_pConn, s.sql, 1, nullptr, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return Fail(s.what, r, problem);
        if (s.count && PQntuples(r) == 1)
            *s.count = std::atoll(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error, so a failing
    // step has to return before this line. If the connection breaks here the outcome is unknown; a
    // repeat then skips parts and events whose keys are already stored.
    PGresult* r = PQexec(m_pConn, "COMMIT");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        return Fail("commit", r, problem);
    PQclear(r);
    return EWriteResult::kOk;
}

// Counts back from the start of the current month: with 3 on 15 June the cut is 1 March, so three
// full months and the running one stay. Values below 1 act as 1. A failure gives -1, to tell it
// from 0 for nothing dropped.
int CRecorderDatabase::DropOlderThanMonths(int months, std::string& problem) {
    const std::string sql =
        "SELECT torvane_drop_before(date_trunc('month', now()) - make_interval(months => " +
        std::to_string(std::max(months, 1)) + "))";
    PGresult* r = PQexec(m_pConn, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        Fail("retention", r, problem);
        return -1;
    }
    const int n = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    m_months.clear(); // made again when a late part needs one
    return n;
}
