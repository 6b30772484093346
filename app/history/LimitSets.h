#pragma once
// The limits an item was judged against, stored once per change in table limit_sets and
// referenced by id from each item row (16 bytes less per item row than both limits inline).
// Sets are only ever added, never changed or deleted, so an id read once stays valid. One
// object per connection, on that connection's thread.
#include <cstdint>
#include <map>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <unordered_map>

struct SLimits {
    bool bHasMin = false;
    bool bHasMax = false;
    double dMin = 0;
    double dMax = 0;
};

class CLimitSets {
public:
    // The id of the set (item, limits), added when new; 0 on failure (`error` says why). Ids
    // added since the last Commit or Discard are held apart: their transaction may roll back.
    std::int64_t IdOf(sqlite3* db, int itemId, const SLimits& limits, std::string& error);
    // The transaction that added sets committed (they are kept) or rolled back (forgotten).
    void Commit();
    void Discard();
    // The limits of set `id`; false for an id that is not stored.
    bool Find(sqlite3* db, std::int64_t id, SLimits& limits);

private:
    using Key = std::tuple<int, bool, double, bool, double>;
    std::map<Key, std::int64_t> m_ids;
    std::map<Key, std::int64_t> m_added;
    std::unordered_map<std::int64_t, SLimits> m_byId;
};
