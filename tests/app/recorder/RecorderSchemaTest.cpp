// The schema against a real PostgreSQL: migration from each earlier version keeps and
// completes what is stored, a newer schema is refused, the hourly rollup equals the raw parts
// after a random stream with repeats, and retention drops whole old months.
#include "PostgresFixture.h"
#include "RecorderDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <random>

namespace {
// GoogleTest makes a new fixture object for each test, so each one gets its own CTestPostgres.
// Within a test, Fresh adds a separate database per name, which lets the migration test start from
// nothing for every version.
class RecorderSchema : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // server.
    void SetUp() override { ASSERT_TRUE(m_postgres.Start()) << m_postgres.Problem(); }
    // Creates the database and returns its connection string. It uses EXPECT because ASSERT can't
    // stand in a function that returns a value.
    std::string Fresh(const std::string& name) {
        EXPECT_TRUE(m_postgres.CreateDatabase(name));
        return m_postgres.Conninfo(name);
    }
    CTestPostgres m_postgres;
};

// The rollup computed again from the raw rows, and the stored rollup, as comparable text.
const char* const kRawRollup = R"(
SELECT string_agg(x, E'\n' ORDER BY x) FROM (
  SELECT concat_ws(' ', date_trunc('hour', part_time), station_id, product_id, 0, count(*),
                   count(*) FILTER (WHERE ok), count(*) FILTER (WHERE NOT ok)) AS x
  FROM parts GROUP BY date_trunc('hour', part_time), station_id, product_id
  UNION ALL
  SELECT concat_ws(' ', date_trunc('hour', v.part_time), v.station_id, p.product_id, v.item_no, count(*),
                   count(*) FILTER (WHERE verdict = 0), count(*) FILTER (WHERE verdict <> 0), count(value),
                   round(coalesce(sum(value), 0)::numeric, 6), round(coalesce(sum(value * value), 0)::numeric, 6),
                   min(value), max(value))
  FROM item_values v JOIN parts p USING (station_id, run, seq, part_time)
  GROUP BY date_trunc('hour', v.part_time), v.station_id, p.product_id, v.item_no) s)";
// Must print the same columns in the same form as the raw query, since the two texts are compared
// whole. Item 0 is the row for the parts themselves and has no value columns. Sums are rounded to
// 6 places because adding doubles in another order can change the last digits. concat_ws leaves
// out NULL, so the min and max of an item without values vanish on both sides.
const char* const kStoredRollup = R"(
SELECT string_agg(x, E'\n' ORDER BY x) FROM (
  SELECT CASE WHEN item_no = 0
    THEN concat_ws(' ', hour, station_id, product_id, item_no, n, n_ok, n_ng)
    ELSE concat_ws(' ', hour, station_id, product_id, item_no, n, n_ok, n_ng, n_values,
                   round(sum::numeric, 6), round(sumsq::numeric, 6), min, max) END AS x
  FROM rollup_hourly) s)";

// Builds the record directly, without going through a message, so these tests depend on the
// database code alone. Station, run, seq and part time are what the raw query joins parts and
// items on.
SRecord Part(const QString& station, std::int64_t run, std::int64_t seq, std::int64_t timeMs,
             const QString& product, bool ok, std::vector<SRecordedItem> items) {
    SRecord r;
    r.eKind = ERecordKind::kPart;
    r.strStation = station;
    r.part.nRun = run;
    r.part.nSeq = seq;
    r.part.nPartTimeMs = r.part.nSentMs = timeMs;
    r.part.strProduct = product;
    r.part.bOk = ok;
    r.part.items = std::move(items);
    return r;
}

// Returns an empty text on success, so that a failed ASSERT_EQ against "" prints the database's
// own problem. A failure without a text becomes "failed" and can't pass for success.
std::string Write(CRecorderDatabase& db, const std::vector<SRecord>& records) {
    SBatchCounts counts;
    std::string problem;
    const EWriteResult w = db.Write(records, {}, counts, problem);
    return w == EWriteResult::kOk ? "" : problem.empty() ? "failed" : problem;
}
} // namespace

// The rows an older recorder left: each version's own tables filled as that version filled them.
TEST_F(RecorderSchema, MigrationFromEachEarlierVersionKeepsAndCompletesTheData) {
    // The latest version is left out as a starting point because nothing remains to migrate from
    // it.
    for (int from = 1; from < LatestSchemaVersion(); ++from) {
        SCOPED_TRACE("from version " + std::to_string(from));
        const std::string db = Fresh("from_v" + std::to_string(from));
        CRecorderDatabase old;
        std::string problem;
        ASSERT_TRUE(old.Connect(db, problem)) << problem;
        // The second argument stops the migration at the older version, as the next line confirms.
        // The call without it, further down, goes to the latest.
        ASSERT_TRUE(old.Migrate(problem, from)) << problem;
        ASSERT_EQ(old.SchemaVersion(), from);
        // The literal ids of 1 rely on a new database, where the first station and product get
        // that number. The month has to be made before the parts go in, as they are stored in
        // monthly partitions. Two parts fall in the hour from 10:00, one ok and one not, and one
        // in the hour from 11:00. The NULL value with verdict 3 must count as not ok but add
        // nothing to the sums.
        ASSERT_TRUE(old.Exec(R"(
            INSERT INTO stations (name) VALUES ('s1');
            INSERT INTO products (name) VALUES ('p1');
            SELECT torvane_ensure_month('2026-11-15T10:00:00Z');
            INSERT INTO parts VALUES
              (1, 7, 1, '2026-11-15T10:05:00Z', '2026-11-15T10:05:00Z', DEFAULT, 1, 'op', true, true, false, '', '{0,0}', '{0,0}', 1, 1, 2.5),
              (1, 7, 2, '2026-11-15T10:06:00Z', '2026-11-15T10:06:00Z', DEFAULT, 1, 'op', false, true, false, '', '{0,0}', '{0,0}', 1, 0, 2.5),
              (1, 7, 3, '2026-11-15T11:01:00Z', '2026-11-15T11:01:00Z', DEFAULT, 1, 'op', true, true, false, '', '{0,0}', '{0,0}', 1, 1, 2.5);
            INSERT INTO item_values VALUES
              (1, 7, 1, '2026-11-15T10:05:00Z', 1, 0, 5.0, 4.9, 5.1, 0, ''),
              (1, 7, 2, '2026-11-15T10:06:00Z', 1, 0, 5.3, 4.9, 5.1, 2, ''),
              (1, 7, 3, '2026-11-15T11:01:00Z', 1, 0, NULL, 4.9, 5.1, 3, 'no edge');
            INSERT INTO events VALUES (1, 7, 4, '2026-11-15T11:02:00Z', 'teach_saved',
              '{"operator":"op","what":"teach page 0","changes":[{"file":"f","section":"s","key":"Max","old":"5.1","new":"5.2"}]}');
        )",
                             problem))
            << problem;
        // From version 2 on, the rollup and the limit changes are filled as well, and the
        // migration has to leave them right. From version 1 it must work them out from the parts
        // and the event.
        if (from >= 2) {
            // The rows agree with the parts above: for item 1 at 10:00 the sum is 5.0 + 5.3 = 10.3
            // and the sum of squares 25 + 28.09 = 53.09.
            ASSERT_TRUE(old.Exec(R"(
                INSERT INTO rollup_hourly VALUES
                  ('2026-11-15T10:00:00Z', 1, 1, 0, 2, 1, 1, 0, 0, 0, NULL, NULL),
                  ('2026-11-15T11:00:00Z', 1, 1, 0, 1, 1, 0, 0, 0, 0, NULL, NULL),
                  ('2026-11-15T10:00:00Z', 1, 1, 1, 2, 1, 1, 2, 10.3, 53.09, 5.0, 5.3),
                  ('2026-11-15T11:00:00Z', 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL, NULL);
                INSERT INTO limit_changes VALUES (1, 7, 4, 1, '2026-11-15T11:02:00Z', 'op', 'teach page 0', 'f', 's', 'Max', '5.1', '5.2');
            )",
                                 problem))
                << problem;
        }
        old.Disconnect();

        CRecorderDatabase now;
        ASSERT_TRUE(now.Connect(db, problem)) << problem;
        ASSERT_TRUE(now.Migrate(problem)) << problem;
        EXPECT_EQ(now.SchemaVersion(), LatestSchemaVersion());
        // Fails if the migration leaves the rollup empty, as well as if it counts stored parts a
        // second time.
        EXPECT_EQ(QueryText(db, kStoredRollup), QueryText(db, kRawRollup));
        // One row whichever way it came: taken from the event's details or kept from the older
        // table. A second copy would add a line to the text.
        EXPECT_EQ(
            QueryText(db, "SELECT key || ' ' || old_value || '>' || new_value FROM limit_changes"),
            "Max 5.1>5.2");
        // The migrated database takes new parts as one made new.
        ASSERT_EQ(Write(now, {Part("s1", 7, 5, 1794996000000, "p1", true,
                                   {{1, 0, true, true, true, 5.05, 4.9, 5.1, 0, "head", ""}})}),
                  "");
        // The new part lies three days after the old ones, on 18 November at 10:00 UTC, so it
        // opens a new hour in the rollup.
        EXPECT_EQ(QueryText(db, kStoredRollup), QueryText(db, kRawRollup));
        EXPECT_EQ(QueryText(db, "SELECT count(*) FROM parts"), "4");
    }
}

TEST_F(RecorderSchema, ANewerSchemaIsRefusedWithAClearMessage) {
    const std::string db = Fresh("newer");
    CRecorderDatabase d;
    std::string problem;
    ASSERT_TRUE(d.Connect(db, problem)) << problem;
    ASSERT_TRUE(d.Migrate(problem)) << problem;
    ASSERT_TRUE(d.Migrate(problem)) << "a second start finds nothing to do: " << problem;
    // Counted from the latest version, so the test holds when a migration is added.
    const int newer = LatestSchemaVersion() + 1;
    ASSERT_TRUE(d.Exec(
        "INSERT INTO schema_version (version) VALUES (" + std::to_string(newer) + ")", problem));
    EXPECT_FALSE(d.Migrate(problem));
    // The message has to name the version it found, so that the user can tell which side is out of
    // date.
    EXPECT_NE(problem.find("schema version " + std::to_string(newer) +
                           ", newer than this recorder knows"),
              std::string::npos)
        << problem;
}

TEST_F(RecorderSchema, TheRollupEqualsTheRawPartsAfterARandomStreamWithRepeats) {
    const std::string db = Fresh("random");
    CRecorderDatabase d;
    std::string problem;
    ASSERT_TRUE(d.Connect(db, problem)) << problem;
    ASSERT_TRUE(d.Migrate(problem)) << problem;
    // A fixed seed, so that a failure can be run again with the same stream.
    std::mt19937 random(37);
    const std::int64_t base = 1795000000000; // late November 2026: the stream crosses a month
    std::vector<SRecord> all;
    for (int i = 0; i < 3000; ++i) {
        const int station = static_cast<int>(random() % 4);
        std::vector<SRecordedItem> items;
        // From 0 to 3 items. A part without any must still count in the rollup's item 0 row.
        const int itemCount = static_cast<int>(random() % 4);
        for (int k = 1; k <= itemCount; ++k) {
            SRecordedItem it;
            it.nItemNo = k;
            it.nVerdict = static_cast<int>(random() % 4);
            // Verdict 3 goes with no value here. The next line sets dValue all the same, so a
            // rollup that ignored the flag would differ from the raw rows.
            it.bHasValue = it.nVerdict != 3;
            it.dValue = 5.0 + std::uniform_real_distribution<double>(-0.3, 0.3)(random);
            it.bHasLo = it.bHasHi = true;
            it.dLo = 4.9;
            it.dHi = 5.1;
            it.strName = "item";
            items.push_back(it);
        }
        // The seq is i + 1 over the whole stream and the run follows from the station, so all 3000
        // keys differ. Any repeat therefore comes from the batches below.
        all.push_back(Part(QString("r%1").arg(station), 100 + station, i + 1,
                           base + static_cast<std::int64_t>(random() % (20LL * 86400000)),
                           random() % 3 == 0 ? "p2" : "p1", random() % 5 != 0, items));
    }
    // Batches of random size; one message in ten comes again, some in the same batch.
    std::size_t at = 0;
    while (at < all.size()) {
        // Between 1 and 400 parts, cut to what is left so the copy stays inside the vector.
        const std::size_t size = std::min<std::size_t>(1 + random() % 400, all.size() - at);
        std::vector<SRecord> batch(all.begin() + static_cast<long>(at),
                                   all.begin() + static_cast<long>(at + size));
        // The repeats are drawn from everything up to the end of this batch, so they hit parts
        // already committed as well as parts in the same write. A batch of 250 gets 25 of them,
        // one under 10 gets none.
        for (std::size_t k = 0; k < size / 10; ++k)
            batch.push_back(all[random() % (at + size)]);
        // Mixes the order, so that repeats don't always stand at the end and times don't arrive
        // sorted.
        std::shuffle(batch.begin(), batch.end(), random);
        ASSERT_EQ(Write(d, batch), "");
        at += size;
    }
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM parts"), "3000");
    EXPECT_EQ(QueryText(db, "SELECT sum(n) FROM rollup_hourly WHERE item_no = 0"), "3000");
    const std::string stored = QueryText(db, kStoredRollup);
    // Two empty texts would be equal, and the comparison below would prove nothing.
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored, QueryText(db, kRawRollup));
    // The times run from 18 November for 20 days, to 8 December at the latest, so parts has one
    // partition for each of the two months.
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM pg_inherits WHERE inhparent = 'parts'::regclass"),
              "2");
}

TEST_F(RecorderSchema, RetentionDropsWholeOldMonthsAndKeepsTheRollup) {
    const std::string db = Fresh("retention");
    CRecorderDatabase d;
    std::string problem;
    ASSERT_TRUE(d.Connect(db, problem)) << problem;
    ASSERT_TRUE(d.Migrate(problem)) << problem;
    // DropOlderThanMonths is given no date, so the ages are set against the real clock.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t day = 86400000;
    // Three calendar months in a row have at most 92 days, so a part 100 days old lies outside the
    // two kept months on whatever day the test runs.
    ASSERT_EQ(Write(d, {Part("s", 1, 1, now - 130 * day, "p", true,
                             {{1, 0, true, true, true, 5, 4, 6, 0, "i", ""}}),
                        Part("s", 1, 2, now - 100 * day, "p", true, {}),
                        Part("s", 1, 3, now, "p", true, {})}),
              "");
    // The two old parts are 30 days apart and can share a month of 31 days. That month alone gives
    // two dropped tables, two months give more, hence "at least 2".
    EXPECT_GE(d.DropOlderThanMonths(2, problem), 2)
        << problem; // parts and item_values of old months
    EXPECT_EQ(QueryText(db, "SELECT string_agg(seq::text, ',') FROM parts"), "3");
    // All three parts still count here although two of their rows are gone, so the rollup can't be
    // rebuilt from the raw parts after a drop.
    EXPECT_EQ(QueryText(db, "SELECT sum(n) FROM rollup_hourly WHERE item_no = 0"), "3");
    // A late part for a dropped month makes its partition again.
    ASSERT_EQ(Write(d, {Part("s", 1, 4, now - 130 * day, "p", true, {})}), "");
    // Seq 3, which was kept, and seq 4, which came late.
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM parts"), "2");
}
