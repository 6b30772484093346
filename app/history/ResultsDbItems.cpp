// The part log's paths that touch a row per part or per value (a batch of parts written, an
// item's latest values, a day of one item's values, a range of parts with their items for the
// export) through SQLite's own interface: Qt SQL's cost per row and column was most of their time.
#include "LimitSets.h"
#include "PartFlags.h"
#include "ResultsDb.h"
#include "SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <memory>

namespace {

void BindTextOrNull(CSqliteStatement& s, int index, const std::string& text) {
    if (text.empty())
        s.BindNull(index);
    else
        s.BindText(index, text);
}

// Columns: limits, min, max (an item row of schema 3 refers to a set; older rows hold them).
void ReadLimits(const CSqliteStatement& q, int first, sqlite3* db, CLimitSets& sets,
                SItemValue& v) {
    SLimits limits;
    if (!q.IsNull(first)) {
        sets.Find(db, q.Int64(first), limits);
    } else {
        limits.bHasMin = !q.IsNull(first + 1);
        limits.dMin = limits.bHasMin ? q.Double(first + 1) : 0;
        limits.bHasMax = !q.IsNull(first + 2);
        limits.dMax = limits.bHasMax ? q.Double(first + 2) : 0;
    }
    v.bHasMin = limits.bHasMin;
    v.dMin = limits.dMin;
    v.bHasMax = limits.bHasMax;
    v.dMax = limits.dMax;
}

// Part ids first to last, both included.
struct SIdRun {
    std::int64_t nFirst;
    std::int64_t nLast;
};

// Up to this many runs are read one key range each.
constexpr std::size_t kSeekRuns = 256;

// Runs in any order, sorted and joined where they touch.
std::vector<SIdRun> JoinedRuns(std::vector<SIdRun> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const SIdRun& a, const SIdRun& b) { return a.nFirst < b.nFirst; });
    std::vector<SIdRun> joined;
    for (const SIdRun& run : runs)
        if (!joined.empty() && run.nFirst <= joined.back().nLast + 1)
            joined.back().nLast = std::max(joined.back().nLast, run.nLast);
        else
            joined.push_back(run);
    return joined;
}

} // namespace

bool CResultsDb::InsertParts(const std::vector<SInspectedPart>& parts) {
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return m_strError = QStringLiteral("the part log is not open"), false;
    if (!db.transaction())
        return m_strError = db.lastError().text(), false;
    CSqliteStatement part(handle,
                          "INSERT INTO parts (time_ms, product, operator, trigger, frame1, frame2,"
                          " part1, part2, flags, inspect_ms) VALUES (?,?,?,?,?,?,?,?,?,?)");
    CSqliteStatement item(handle, "INSERT INTO items (item_id, part_id, camera, value, verdict,"
                                  " reason, limits) VALUES (?,?,?,?,?,?,?)");
    CSqliteStatement name(handle, "INSERT OR REPLACE INTO item_names (product, item_id, camera,"
                                  " name) VALUES (?,?,?,?)");
    auto fail = [&](const CSqliteStatement& s) {
        m_strError = QString::fromStdString(s.Error());
        db.rollback();
        m_pLimits->Discard();
        return false;
    };
    for (const CSqliteStatement* s : {&part, &item, &name})
        if (!s->IsValid())
            return fail(*s);
    std::string lastProduct, error;
    std::vector<int> named;
    for (const SInspectedPart& p : parts) {
        part.BindInt64(1, p.nTimeMs);
        part.BindText(2, p.strProduct);
        part.BindText(3, p.strOperator);
        part.BindText(4, p.strTrigger);
        part.BindInt64(5, p.nFrame[0]);
        part.BindInt64(6, p.nFrame[1]);
        part.BindInt64(7, p.nPartNumber[0]);
        part.BindInt64(8, p.nPartNumber[1]);
        part.BindInt64(9, part_flags::PartFlags(p));
        part.BindDouble(10, p.dInspectMs);
        if (!part.Run())
            return fail(part);
        const std::int64_t id = sqlite3_last_insert_rowid(handle);
        if (p.strProduct != lastProduct) {
            lastProduct = p.strProduct;
            named.clear();
        }
        for (const SInspectedItem& i : p.items) {
            item.BindInt64(1, i.nItemId);
            item.BindInt64(2, id);
            item.BindInt64(3, i.nCamera);
            if (i.eVerdict == EItemVerdict::kError)
                item.BindNull(4);
            else
                item.BindDouble(4, i.dValue);
            item.BindInt64(5, static_cast<int>(i.eVerdict));
            BindTextOrNull(item, 6, i.strReason);
            if (i.bHasMin || i.bHasMax) {
                const std::int64_t set = m_pLimits->IdOf(
                    handle, i.nItemId, {i.bHasMin, i.bHasMax, i.dMin, i.dMax}, error);
                if (set == 0) {
                    m_strError = QString::fromStdString(error);
                    db.rollback();
                    m_pLimits->Discard();
                    return false;
                }
                item.BindInt64(7, set);
            } else {
                item.BindNull(7);
            }
            if (!item.Run())
                return fail(item);
            if (std::find(named.begin(), named.end(), i.nItemId) == named.end()) {
                named.push_back(i.nItemId);
                name.BindText(1, p.strProduct);
                name.BindInt64(2, i.nItemId);
                name.BindInt64(3, i.nCamera);
                name.BindText(4, i.strName);
                if (!name.Run())
                    return fail(name);
            }
        }
    }
    if (!db.commit()) {
        m_strError = db.lastError().text();
        db.rollback();
        m_pLimits->Discard();
        return false;
    }
    m_pLimits->Commit();
    return true;
}

std::vector<SItemValue> CResultsDb::LatestValues(const std::string& product, int itemId,
                                                 int count) {
    std::vector<SItemValue> values;
    sqlite3* handle = SqliteHandle(QSqlDatabase::database(m_strConnection, false));
    CSqliteStatement q(handle,
                       "SELECT i.part_id, p.time_ms, i.value, i.verdict, i.limits, i.min, i.max"
                       " FROM items i JOIN parts p ON p.id = i.part_id WHERE i.item_id = ?"
                       " AND p.product = ? AND i.value IS NOT NULL ORDER BY i.part_id DESC"
                       " LIMIT ?");
    q.BindInt64(1, itemId);
    q.BindText(2, product);
    q.BindInt64(3, count);
    while (q.Next()) {
        SItemValue v;
        v.nPartId = q.Int64(0);
        v.nTimeMs = q.Int64(1);
        v.dValue = q.Double(2);
        v.eVerdict = static_cast<EItemVerdict>(q.Int(3));
        ReadLimits(q, 4, handle, *m_pLimits, v);
        values.push_back(v);
    }
    if (q.Failed())
        m_strError = QString::fromStdString(q.Error());
    std::reverse(values.begin(), values.end());
    return values;
}

bool CResultsDb::ForEachValue(const std::string& product, int itemId, std::int64_t fromMs,
                              std::int64_t toMs, const std::function<bool(const SItemValue&)>& each,
                              std::int64_t* partsInRange) {
    sqlite3* handle = SqliteHandle(QSqlDatabase::database(m_strConnection, false));
    auto fail = [&](const CSqliteStatement& s) {
        m_strError = QString::fromStdString(s.Error());
        return false;
    };
    // The range's parts as runs of consecutive ids, from the index on product and time alone:
    // one run for a day of one product, one more per product change.
    CSqliteStatement r(handle,
                       "SELECT id FROM parts WHERE product = ? AND time_ms BETWEEN ? AND ?");
    r.BindText(1, product);
    r.BindInt64(2, fromMs);
    r.BindInt64(3, toMs);
    std::vector<SIdRun> runs;
    std::int64_t count = 0;
    bool ascending = true;
    while (r.Next()) {
        const std::int64_t id = r.Int64(0);
        ++count;
        if (!runs.empty() && id == runs.back().nLast + 1) {
            runs.back().nLast = id;
            continue;
        }
        ascending = ascending && (runs.empty() || id > runs.back().nLast);
        runs.push_back({id, id});
    }
    if (r.Failed())
        return fail(r);
    if (!ascending) // the clock went back while parts were written
        runs = JoinedRuns(std::move(runs));
    if (partsInRange)
        *partsInRange = count;
    if (runs.empty())
        return true;
    CSqliteStatement q(handle, "SELECT part_id, value, verdict, limits, min, max FROM items"
                               " WHERE item_id = ? AND part_id BETWEEN ? AND ?"
                               " AND value IS NOT NULL ORDER BY part_id");
    // Few runs: one key range of the items each. Many (products taking turns part by part):
    // one range over them all, the other products' values passed over here.
    const bool seek = runs.size() <= kSeekRuns;
    auto run = runs.begin();
    SItemValue v;
    while (run != runs.end()) {
        q.Reset();
        q.BindInt64(1, itemId);
        q.BindInt64(2, run->nFirst);
        q.BindInt64(3, seek ? run->nLast : runs.back().nLast);
        while (q.Next()) {
            v.nPartId = q.Int64(0);
            while (run != runs.end() && v.nPartId > run->nLast)
                ++run;
            if (run == runs.end())
                break;
            if (v.nPartId < run->nFirst)
                continue;
            v.dValue = q.Double(1);
            v.eVerdict = static_cast<EItemVerdict>(q.Int(2));
            ReadLimits(q, 3, handle, *m_pLimits, v);
            if (!each(v))
                return true;
        }
        if (q.Failed())
            return fail(q);
        if (!seek || run == runs.end())
            break;
        ++run;
    }
    return true;
}

namespace {

// One item's rows over a range of part ids, in part order, read along beside the parts.
class CItemCursor {
public:
    CItemCursor(sqlite3* db, int itemId, std::int64_t firstPart, std::int64_t lastPart)
        : m_nItemId(itemId),
          m_query(db, "SELECT part_id, value, verdict, limits, min, max, reason FROM items"
                      " WHERE item_id = ? AND part_id BETWEEN ? AND ? ORDER BY part_id") {
        m_query.BindInt64(1, itemId);
        m_query.BindInt64(2, firstPart);
        m_query.BindInt64(3, lastPart);
        m_bRow = m_query.Next();
    }
    int ItemId() const { return m_nItemId; }
    const CSqliteStatement& Query() const { return m_query; }

    // Moves past the rows of parts before `partId` (other products' parts); true when the
    // cursor then stands on the row of `partId`.
    bool SeekPart(std::int64_t partId) {
        while (m_bRow && m_query.Int64(0) < partId)
            m_bRow = m_query.Next();
        return m_bRow && m_query.Int64(0) == partId;
    }
    void ReadInto(SItemValue& v, sqlite3* db, CLimitSets& sets) const {
        v.nPartId = m_query.Int64(0);
        v.eVerdict = static_cast<EItemVerdict>(m_query.Int(2));
        v.dValue = m_query.IsNull(1) ? 0 : m_query.Double(1);
        if (m_query.IsNull(1))
            v.eVerdict = EItemVerdict::kError;
        ReadLimits(m_query, 3, db, sets, v);
        v.strReason = m_query.IsNull(6) ? std::string() : m_query.Text(6);
    }

private:
    int m_nItemId;
    CSqliteStatement m_query;
    bool m_bRow = false;
};

} // namespace

// The parts in id order, and beside them one cursor per item over the same ids: a day of parts
// is one pass over each item's key range instead of a lookup per part and item.
bool CResultsDb::ForEachPart(
    const std::string& product, std::int64_t fromMs, std::int64_t toMs,
    const std::function<bool(const SPartRow&, const std::vector<SItemValue>&,
                             const std::vector<int>&)>& each) {
    sqlite3* handle = SqliteHandle(QSqlDatabase::database(m_strConnection, false));
    auto fail = [&](const CSqliteStatement& s) {
        m_strError = QString::fromStdString(s.Error());
        return false;
    };
    CSqliteStatement span(handle, "SELECT min(id), max(id) FROM parts"
                                  " WHERE product = ? AND time_ms BETWEEN ? AND ?");
    span.BindText(1, product);
    span.BindInt64(2, fromMs);
    span.BindInt64(3, toMs);
    if (!span.Next())
        return span.Failed() ? fail(span) : true;
    if (span.IsNull(0))
        return true; // no part in the range
    const std::int64_t firstPart = span.Int64(0), lastPart = span.Int64(1);
    CSqliteStatement parts(handle, "SELECT id, time_ms, operator, trigger, flags FROM parts"
                                   " WHERE product = ? AND time_ms BETWEEN ? AND ? ORDER BY id");
    parts.BindText(1, product);
    parts.BindInt64(2, fromMs);
    parts.BindInt64(3, toMs);
    std::vector<std::unique_ptr<CItemCursor>> cursors;
    for (const SItemName& name : ItemNames(product)) {
        cursors.push_back(std::make_unique<CItemCursor>(handle, name.nItemId, firstPart, lastPart));
        if (cursors.back()->Query().Failed())
            return fail(cursors.back()->Query());
    }
    std::vector<SItemValue> values;
    std::vector<int> ids;
    SPartRow row;
    while (parts.Next()) {
        row.nId = parts.Int64(0);
        row.nTimeMs = parts.Int64(1);
        row.strOperator = parts.Text(2);
        row.strTrigger = parts.Text(3);
        part_flags::ReadFlags(parts.Int(4), row);
        values.clear();
        ids.clear();
        for (const auto& cursor : cursors) {
            if (!cursor->SeekPart(row.nId)) {
                if (cursor->Query().Failed())
                    return fail(cursor->Query());
                continue;
            }
            SItemValue v;
            cursor->ReadInto(v, handle, *m_pLimits);
            v.nTimeMs = row.nTimeMs;
            values.push_back(v);
            ids.push_back(cursor->ItemId());
        }
        if (!each(row, values, ids))
            return true;
    }
    return parts.Failed() ? fail(parts) : true;
}
