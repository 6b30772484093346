/*
 * Maps limits to row ids and back, asking the database only when its maps have no answer. New ids
 * wait in m_added until the caller reports how the transaction ended, through Commit or Discard.
 */
#include "LimitSets.h"

#include "SqliteStatement.h"

namespace {

void BindLimit(CSqliteStatement& s, int index, bool has, double value) {
    if (has)
        s.BindDouble(index, value);
    else
        s.BindNull(index);
}

} // namespace

std::int64_t CLimitSets::IdOf(sqlite3* db, int itemId, const SLimits& limits, std::string& error) {
    // A missing limit keys as 0 whatever value the item carried with it.
    const Key key{itemId, limits.bHasMin, limits.bHasMin ? limits.dMin : 0, limits.bHasMax,
                  limits.bHasMax ? limits.dMax : 0};
    if (const auto it = m_ids.find(key); it != m_ids.end())
        return it->second;
    if (const auto it = m_added.find(key); it != m_added.end())
        return it->second;
    // IS matches NULL with NULL, which = would not, so a set without a minimum is found again
    // instead of being added twice.
    CSqliteStatement find(db, "SELECT id FROM limit_sets WHERE item_id = ? AND min IS ?"
                              " AND max IS ? ORDER BY id LIMIT 1");
    find.BindInt64(1, itemId);
    BindLimit(find, 2, limits.bHasMin, limits.dMin);
    BindLimit(find, 3, limits.bHasMax, limits.dMax);
    // A row found here was not added by the open transaction, whose ids are in m_added, so it goes
    // straight to m_ids.
    if (find.Next())
        return m_ids[key] = find.Int64(0);
    if (find.Failed())
        return error = find.Error(), 0;
    CSqliteStatement add(db, "INSERT INTO limit_sets (item_id, min, max) VALUES (?,?,?)");
    add.BindInt64(1, itemId);
    BindLimit(add, 2, limits.bHasMin, limits.dMin);
    BindLimit(add, 3, limits.bHasMax, limits.dMax);
    if (!add.Run())
        return error = add.Error(), 0;
    // Must be read before any other insert on this connection.
    return m_added[key] = sqlite3_last_insert_rowid(db);
}

void CLimitSets::Commit() {
    m_ids.merge(m_added);
    m_added.clear();
}

// m_byId is emptied too: Find may have cached a set from the rolled-back transaction, and its id
// can be given out again.
void CLimitSets::Discard() {
    m_added.clear();
    m_byId.clear();
}

bool CLimitSets::Find(sqlite3* db, std::int64_t id, SLimits& limits) {
    if (const auto it = m_byId.find(id); it != m_byId.end())
        return limits = it->second, true;
    CSqliteStatement find(db, "SELECT min, max FROM limit_sets WHERE id = ?");
    find.BindInt64(1, id);
    if (!find.Next())
        return false;
    limits.bHasMin = !find.IsNull(0);
    limits.dMin = limits.bHasMin ? find.Double(0) : 0;
    limits.bHasMax = !find.IsNull(1);
    limits.dMax = limits.bHasMax ? find.Double(1) : 0;
    m_byId[id] = limits;
    return true;
}
