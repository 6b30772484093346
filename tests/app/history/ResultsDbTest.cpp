/*
 * Puts CResultsDb to work on real SQLite files in the fixture's folder and judges it by what it
 * reads back. Files of older or newer schemas are planted first, over a separate raw Qt connection
 * or as plain bytes, and then opened through CResultsDb, whose Open creates, migrates or refuses
 * them. Other tests insert parts built by MakePart and read them through the value, part and range
 * queries, prune them, or store teach saves. The expected numbers rest on the pattern of MakePart:
 * item n measures the base value plus n, with the limits n and n + 2.
 */
#include "HistoryFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <sys/stat.h>

namespace {

// Adds the means to plant a file without CResultsDb, so that the migration is tried on tables this
// class did not write itself.
class ResultsDbTest : public CHistoryFixture {
protected:
    // The tables of the first version, as its files hold them.
    static std::vector<QString> VersionOneTables() {
        // Here each items row carries its own min and max, where the current schema refers to a
        // row in limit_sets. That difference is what the migration tests check, so these
        // statements must stay as they are when the schema moves on.
        return {"CREATE TABLE parts (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL,"
                " product TEXT NOT NULL, operator TEXT NOT NULL, trigger TEXT NOT NULL,"
                " frame1 INTEGER, frame2 INTEGER, part1 INTEGER, part2 INTEGER,"
                " flags INTEGER NOT NULL, inspect_ms REAL)",
                "CREATE INDEX parts_product_time ON parts (product, time_ms)",
                "CREATE TABLE items (item_id INTEGER NOT NULL, part_id INTEGER NOT NULL,"
                " camera INTEGER NOT NULL, value REAL, verdict INTEGER NOT NULL, min REAL,"
                " max REAL, reason TEXT, PRIMARY KEY (item_id, part_id)) WITHOUT ROWID"};
    }

    // Runs statements on a connection of its own (to plant an older file): `tables`, then `rest`.
    void RawExec(std::vector<QString> tables, const std::vector<QString>& rest) {
        tables.insert(tables.end(), rest.begin(), rest.end());
        RawExec(tables);
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void RawExec(const std::vector<QString>& statements) {
        {
            // The inner braces end the life of `db` before removeDatabase runs. Qt wants no handle
            // to a connection left when its name is removed, and each temporary QSqlQuery is gone
            // by the end of its statement.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            db.setDatabaseName(QString::fromStdString(DbPath()));
            // SQLite creates a missing file but not a missing folder, so the tests make the
            // Database folder before they call this.
            ASSERT_TRUE(db.open());
            for (const QString& s : statements)
                ASSERT_TRUE(QSqlQuery(db).exec(s)) << s.toStdString();
            db.close();
        }
        // Frees the name "raw", which later tests in the same process use again.
        QSqlDatabase::removeDatabase("raw");
    }
};

TEST_F(ResultsDbTest, EmptyFileGetsTheCurrentSchemaInWalMode) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath())) << db.LastError().toStdString();
    EXPECT_EQ(db.SchemaVersion(), CResultsDb::kSchemaVersion);
    // Closing the last connection brings the pages still in the WAL file into the database file,
    // so the header is read from a finished file.
    db.Close();
    // WAL leaves its mark in the file header (bytes 18 and 19 are 2).
    const std::string header = ReadFileText(DbPath()).substr(0, 20);
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

TEST_F(ResultsDbTest, VersionOneFileIsMigratedKeepingItsParts) {
    // The raw connection would not make this folder itself.
    std::filesystem::create_directories(m_folder / "Database");
    RawExec(VersionOneTables(),
            {"INSERT INTO parts VALUES (7, 1000, 'P1', 'bob', 'lock', 1, 0, 0, 0, 13, 2.5)",
             "INSERT INTO items VALUES (3, 7, 1, 4.25, 0, 4.0, 5.0, NULL)",
             "PRAGMA user_version=1"});
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath())) << db.LastError().toStdString();
    EXPECT_EQ(db.SchemaVersion(), CResultsDb::kSchemaVersion);
    // The value is found by product and item, so the join from item 3 to part 7 and its product
    // has to survive the migration as well.
    const std::vector<SItemValue> values = db.LatestValues("P1", 3, 10);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].dValue, 4.25);
    ASSERT_EQ(db.ItemNames("P1").size(), 1u); // the old items are listed for the window
    STeachSave save;
    save.strWhat = "opacity";
    EXPECT_GT(db.RecordTeachSave(save), 0); // the new tables exist
}

// Version 2 has the tables of version 1 plus names and teach saves, with the limits still in the
// items rows. Two old parts are planted, one with both limits and one without the lower; two new
// parts repeat these two shapes. All four must read alike, whichever way their limits came into
// the file.
TEST_F(ResultsDbTest, VersionTwoFileIsMigratedKeepingItsLimitsAndNewPartsReferToLimitSets) {
    std::filesystem::create_directories(m_folder / "Database");
    RawExec(VersionOneTables(),
            {"CREATE TABLE item_names (product TEXT NOT NULL, item_id INTEGER NOT NULL,"
             " camera INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY (product, item_id))",
             "CREATE TABLE teach_saves (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL,"
             " operator TEXT NOT NULL, what TEXT NOT NULL)",
             "CREATE TABLE teach_changes (save_id INTEGER NOT NULL, file TEXT NOT NULL,"
             " section TEXT NOT NULL, key TEXT NOT NULL, old_value TEXT NOT NULL,"
             " new_value TEXT NOT NULL)",
             "CREATE INDEX teach_changes_save ON teach_changes (save_id)",
             "INSERT INTO parts VALUES (1, 1000, 'P1', 'bob', 'lock', 1, 0, 0, 0, 13, 2.5)",
             "INSERT INTO parts VALUES (2, 1001, 'P1', 'bob', 'lock', 2, 0, 0, 0, 13, 2.5)",
             "INSERT INTO items VALUES (1, 1, 1, 1.5, 0, 1.0, 3.0, NULL)",
             "INSERT INTO items VALUES (1, 2, 1, 0.5, 1, NULL, 3.0, NULL)", // no lower limit
             "INSERT INTO item_names VALUES ('P1', 1, 1, '头径尺寸1')",
             "INSERT INTO teach_saves VALUES (1, 900, 'bob', 'opacity')", "PRAGMA user_version=2"});
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath())) << db.LastError().toStdString();
    EXPECT_EQ(db.SchemaVersion(), CResultsDb::kSchemaVersion);
    // Item 1 of this part measures 0.25 + 1 = 1.25, a value that tells it from the old parts with
    // 1.5 and 0.5.
    std::vector<SInspectedPart> parts{MakePart(1002, 0.25, 1)}; // limits [1, 3] as a set
    parts.push_back(MakePart(1003, 0.25, 1));
    parts.back().items[0].bHasMin = false; // the other old limits, as a set
    ASSERT_TRUE(db.InsertParts(parts)) << db.LastError().toStdString();
    struct Expected {
        double value;
        bool hasMin;
    };
    // In time order: the parts at 1000 and 1001 from the old file, then 1002 and 1003 from
    // InsertParts.
    const Expected expected[] = {{1.5, true}, {0.5, false}, {1.25, true}, {1.25, false}};
    const std::vector<SItemValue> latest = db.LatestValues("P1", 1, 10);
    std::vector<SItemValue> range;
    // push_back returns nothing, so the comma expression supplies the true that the callback has
    // to return.
    ASSERT_TRUE(db.ForEachValue("P1", 1, 0, 5000,
                                [&](const SItemValue& v) { return range.push_back(v), true; }));
    // Both readers must give the same rows. The cast is there for the compiler: a braced list in a
    // range-for needs elements of one type, and `latest` is const while `range` is not.
    for (const std::vector<SItemValue>* read :
         {&latest, const_cast<const std::vector<SItemValue>*>(&range)}) {
        ASSERT_EQ(read->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ((*read)[i].dValue, expected[i].value) << i;
            EXPECT_EQ((*read)[i].bHasMin, expected[i].hasMin) << i;
            // A missing lower limit reads as bHasMin false with dMin 0, so a caller has to look at
            // the flag before the number.
            EXPECT_DOUBLE_EQ((*read)[i].dMin, expected[i].hasMin ? 1 : 0) << i;
            EXPECT_TRUE((*read)[i].bHasMax) << i;
            EXPECT_DOUBLE_EQ((*read)[i].dMax, 3) << i;
        }
    }
    EXPECT_EQ(db.TeachSaves(10).size(), 1u);
}

// Sixty parts of three items make 180 values but just four sets of limits: one for each item and a
// second one for item 2. Parts 0 to 39 hold [2, 4] for it, parts 40 to 59 hold [2, 4.5]. The
// batches are split at part 45, so the new set is first stored by parts 40 to 44 and must be found
// again for part 45.
TEST_F(ResultsDbTest, LimitsAreStoredOncePerChangeAndReadBackAsTheyHeld) {
    {
        // The block closes this connection before the raw one counts the rows.
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> parts;
        for (int i = 0; i < 60; ++i) {
            parts.push_back(MakePart(1000 + i, 0.5, 3));
            if (i >= 40) // item 2's upper limit raised at the 41st part
                parts.back().items[1].dMax = 4.5;
        }
        // Written in two batches: the second one finds item 2's new limits already stored.
        ASSERT_TRUE(db.InsertParts({parts.begin(), parts.begin() + 45}));
        ASSERT_TRUE(db.InsertParts({parts.begin() + 45, parts.end()}));
    }
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(QString::fromStdString(DbPath()));
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("SELECT count(*) FROM limit_sets") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 4); // three items, one change
        // Ends the SELECT, which would otherwise still be active on the connection when it is
        // closed.
        q.finish();
        raw.close();
    }
    // Stands outside the block because `q` and `raw` both hold the connection until the block
    // ends.
    QSqlDatabase::removeDatabase("raw");
    CResultsDb db; // a connection that has not seen the sets being written
    ASSERT_TRUE(db.Open(DbPath()));
    // Asks for more than the 60 parts written, so a surplus row would show in the count.
    const std::vector<SItemValue> values = db.LatestValues("P1", 2, 100);
    ASSERT_EQ(values.size(), 60u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_DOUBLE_EQ(values[i].dMin, 2) << i;
        EXPECT_DOUBLE_EQ(values[i].dMax, i < 40 ? 4 : 4.5) << i;
    }
}

// The same db object serves both batches on purpose. If it still took the set [1, 7] as stored
// after the rollback, the next part would refer to a row that is no longer there, and its limits
// would not read back as 1 and 7.
TEST_F(ResultsDbTest, LimitsOfABatchThatRolledBackAreWrittenAgainWithTheNextBatch) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<SInspectedPart> failing{MakePart(1000, 0.5, 2), MakePart(1001, 0.5, 2)};
    failing[0].items[0].dMax = 7;                    // new limits, added to the table in this batch
    failing[1].items.push_back(failing[1].items[0]); // one item twice: the batch fails
    EXPECT_FALSE(db.InsertParts(failing));
    // The part at 1000 had nothing wrong with it, yet it is gone too: a batch is stored whole or
    // not at all.
    EXPECT_EQ(db.PartCount(), 0);
    std::vector<SInspectedPart> next{MakePart(1002, 0.5, 2)};
    next[0].items[0].dMax = 7;
    ASSERT_TRUE(db.InsertParts(next)) << db.LastError().toStdString();
    const std::vector<SItemValue> values = db.LatestValues("P1", 1, 10);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].bHasMax);
    EXPECT_DOUBLE_EQ(values[0].dMax, 7);
    EXPECT_DOUBLE_EQ(values[0].dMin, 1);
}

// Covers two kinds of refusal on one object, so it also shows that Open can be called again after
// it has failed.
TEST_F(ResultsDbTest, FileOfANewerSchemaOrNoDatabaseIsRefused) {
    std::filesystem::create_directories(m_folder / "Database");
    RawExec({"PRAGMA user_version=99"});
    CResultsDb db;
    EXPECT_FALSE(db.Open(DbPath()));
    EXPECT_FALSE(db.LastError().isEmpty());
    // Overwrites the file with bytes that lack SQLite's header text, so it is no database at all.
    WriteFileText(DbPath(), std::string(4096, 'x'));
    EXPECT_FALSE(db.Open(DbPath()));
}

// What kind of file stops the opening, told apart: a damaged file is found by the quick check
// even where its first pages are whole (Open without the check went on writing into it).
TEST_F(ResultsDbTest, OpenTellsDamagedFromNewerFiles) {
    // `fault` is what the opening with the check must report, `opensUnchecked` whether the opening
    // without it succeeds. They part ways in the third case, where the damage starts beyond the
    // pages a plain opening reads. `make` is a std::function because one of the lambdas captures
    // the test.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        bool opensUnchecked;
        CResultsDb::EOpenFault fault;
    } cases[] = {
        {"good", [](const std::string& path) { WriteDamagedLog(path, 100, 0, 0); }, true,
         CResultsDb::EOpenFault::kNone},
        {"no database",
         [](const std::string& path) { WriteFileText(path, std::string(4096, 'x')); }, false,
         CResultsDb::EOpenFault::kDamaged},
        {"damaged from page 20",
         [](const std::string& path) { WriteDamagedLog(path, 3000, 20, 64 * 1024); }, true,
         CResultsDb::EOpenFault::kDamaged},
        {"newer", [this](const std::string&) { RawExec({"PRAGMA user_version=99"}); }, false,
         CResultsDb::EOpenFault::kNewer},
    };
    for (const auto& c : cases) {
        // Clears the whole folder, not just the database: a WAL file left by the last case would
        // otherwise lie beside the next file under the matching name.
        std::filesystem::remove_all(m_folder / "Database");
        std::filesystem::create_directories(m_folder / "Database");
        c.make(DbPath());
        CResultsDb db;
        EXPECT_EQ(db.Open(DbPath(), true), c.fault == CResultsDb::EOpenFault::kNone) << c.name;
        // Read before Close and the second Open, so that it belongs to the checked opening.
        EXPECT_EQ(db.OpenFault(), c.fault) << c.name;
        db.Close();
        EXPECT_EQ(db.Open(DbPath()), c.opensUnchecked) << c.name;
    }
}

// A damaged file moves aside with its WAL file, under a name of its own each time.
TEST_F(ResultsDbTest, MoveAsideTakesTheWalFileAlongAndNeverOverwrites) {
    // MoveAside is static and gets a path, so no connection is involved and short texts can stand
    // in for the database and its WAL.
    std::filesystem::create_directories(m_folder / "Database");
    std::vector<std::string> names;
    // The second round plants a new pair at the same path right after the first, when a name made
    // from a coarse clock alone could come out the same.
    for (int i = 0; i < 2; ++i) {
        WriteFileText(DbPath(), "damaged " + std::to_string(i));
        WriteFileText(DbPath() + "-wal", "wal " + std::to_string(i));
        std::string error;
        names.push_back(CResultsDb::MoveAside(DbPath(), &error));
        ASSERT_FALSE(names.back().empty()) << error;
        EXPECT_EQ(ReadFileText(names.back()), "damaged " + std::to_string(i));
        // SQLite finds a WAL file by the database's name plus "-wal", so the moved one must follow
        // the new name to stay paired.
        EXPECT_EQ(ReadFileText(names.back() + "-wal"), "wal " + std::to_string(i));
        // The old path has to be free for a new database to be started there.
        EXPECT_FALSE(std::filesystem::exists(DbPath()));
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[0].find("Results.db.damaged-"), std::string::npos) << names[0];
}

// The parts name operators: the file and its WAL and shared-memory files are the user's alone,
// a new file and one an older station left open to others alike.
TEST_F(ResultsDbTest, TheFileAndItsWalAndShmAreOwnerOnly) {
    // With 022 a file created with 0666 gets 0644, so 0600 below can't come from a strict umask of
    // the machine running the test.
    const mode_t old = umask(022);
    for (bool existing : {false, true}) {
        std::filesystem::remove_all(m_folder / "Database");
        if (existing) {
            WriteDamagedLog(DbPath(), 1, 0, 0);
            // SQLite normally deletes the WAL and shared-memory files on the last close, so these
            // two may not be there to change.
            for (const char* suffix : {"", "-wal", "-shm"})
                if (std::filesystem::exists(DbPath() + suffix))
                    chmod((DbPath() + suffix).c_str(), 0644);
        }
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath(), true));
        // A write brings the two side files into being. The modes are read while `db` is still
        // open, since closing it may delete them again.
        ASSERT_TRUE(db.InsertParts({MakePart(1000, 0.5)}));
        for (const char* suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            ASSERT_EQ(stat((DbPath() + suffix).c_str(), &st), 0) << suffix;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix << (existing ? " existing" : " new");
        }
    }
    // The umask belongs to the whole process, so later tests would inherit 022.
    umask(old);
}

// Item 2 of part i measures i * 0.1 + 2 against an upper limit of 4, so it passes up to about part
// 20 (4.0) and is too large at part 29 (4.9). That gives the oldest row a good part and the newest
// a bad one.
TEST_F(ResultsDbTest, PartsReadBackWithValuesLimitsAndVerdicts) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<SInspectedPart> parts;
    for (int i = 0; i < 30; ++i)
        parts.push_back(MakePart(1000 + i, i * 0.1, 3));
    parts[5].items[1].eVerdict = EItemVerdict::kError; // no value stored for it
    ASSERT_TRUE(db.InsertParts(parts));
    // The latest ten are parts 20 to 29, which leaves part 5 with its error to the range query
    // below: 30 - 1 = 29 values.
    const std::vector<SItemValue> latest = db.LatestValues("P1", 2, 10);
    ASSERT_EQ(latest.size(), 10u);
    EXPECT_DOUBLE_EQ(latest.front().dValue, 20 * 0.1 + 2); // oldest first
    EXPECT_DOUBLE_EQ(latest.back().dValue, 29 * 0.1 + 2);
    EXPECT_TRUE(latest.back().bHasMin);
    EXPECT_DOUBLE_EQ(latest.back().dMax, 4);
    EXPECT_EQ(latest.back().eVerdict, EItemVerdict::kTooLarge);
    int counted = 0;
    ASSERT_TRUE(
        db.ForEachValue("P1", 2, 0, 5000, [&](const SItemValue&) { return ++counted, true; }));
    EXPECT_EQ(counted, 29); // the error has no value
    // LatestParts runs the other way from LatestValues: the newest part comes first, so the front
    // is at 1029 and the back at 1000.
    const std::vector<SPartRow> rows = db.LatestParts("P1", 100);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.front().nTimeMs, 1029);
    EXPECT_FALSE(rows.front().bPartOk);
    EXPECT_TRUE(rows.back().bPartOk);
    // The index counts from 0, so [0] stands for camera 1.
    EXPECT_TRUE(rows.back().bCameraInspected[0]);
    EXPECT_FALSE(rows.back().bCameraInspected[1]);
    EXPECT_EQ(rows.back().strOperator, "alice");
    EXPECT_TRUE(db.LatestValues("P2", 2, 10).empty());
}

// Item 1 measures 9.0 + 1 = 10 for P2 and P4 and 0.5 + 1 = 1.5 for P1 and P3, so a value above 5
// gives away its product.
TEST_F(ResultsDbTest, RangeOfOneProductLeavesOutAnotherProductsPartsBetween) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::vector<SInspectedPart> parts;
    for (int i = 0; i < 40; ++i) // P1 and P2 take turns every 5 parts
        parts.push_back(MakePart(1000 + i, (i / 5) % 2 ? 9.0 : 0.5, 1, (i / 5) % 2 ? "P2" : "P1"));
    // It gets a late place in the insertion order but an early time, so the order of the ids no
    // longer matches the order of the times. A range that trusted the ids would miss it.
    parts.push_back(MakePart(1003, 0.5, 1)); // written last, with the clock set back
    for (int i = 0; i < 600; ++i)            // then P3 and P4 taking turns part by part
        parts.push_back(MakePart(2000 + i, i % 2 ? 9.0 : 0.5, 1, i % 2 ? "P4" : "P3"));
    ASSERT_TRUE(db.InsertParts(parts));
    struct Case {
        const char* product;
        std::int64_t from, to;
        int count;
    };
    // Both ends of a range count. P1 from 1002 to 1012 has 1002 to 1004, 1010 to 1012 and the late
    // part at 1003, which makes 7. Starting at 1004 leaves 1004 and 1010 to 1012, which makes 4.
    // P4 has the odd steps 101 to 199, which makes 50.
    const Case cases[] = {{"P1", 0, 5000, 21},   {"P2", 0, 5000, 20},  {"P1", 1002, 1012, 7},
                          {"P1", 1004, 1012, 4}, {"P3", 0, 5000, 300}, {"P4", 2100, 2199, 50},
                          {"P5", 0, 5000, 0}};
    for (const Case& c : cases) {
        int count = 0;
        // Starts at -1, so that a count never filled in fails even for P5, where 0 is expected.
        std::int64_t inRange = -1;
        bool foreign = false;
        ASSERT_TRUE(db.ForEachValue(
            c.product, 1, c.from, c.to,
            [&](const SItemValue& v) {
                // The second letter of the product says which value to expect. The result is
                // gathered with |=, so one wrong row is enough.
                foreign |= (v.dValue > 5) != (c.product[1] == '2' || c.product[1] == '4');
                return ++count, true;
            },
            &inRange));
        EXPECT_EQ(count, c.count) << c.product << " " << c.from;
        EXPECT_EQ(inRange, c.count) << c.product << " " << c.from; // one value per part here
        EXPECT_FALSE(foreign) << c.product;
    }
}

TEST_F(ResultsDbTest, PruningRemovesOnlyTheOldestInSmallSteps) {
    // 64 bits are needed: 100 days are 8,640,000,000 ms, beyond a 32-bit int.
    const std::int64_t day = 86'400'000, now = 100 * day;
    struct Case {
        int keepDays;
        std::int64_t keepParts;
        int step;
        std::int64_t left;
    };
    // 100 parts, part i at day i (i = 0..99).
    const Case cases[] = {
        {90, 1000, 1000, 90},    // days 0..9 lie before the cut-off at day 10
        {1000, 40, 1000, 40},    // beyond the newest 40
        {1000, 40, 25, 75},      // the same, one step of 25
        {1000, 1000, 1000, 100}, // nothing to do
    };
    // Part i lies 1 ms past day i. With 90 days kept, the cut-off is day 100 - 90 = 10: part 9
    // falls before it and part 10 just after, so 90 stay. With 40 parts kept there are 60 too
    // many, and a step of 25 takes just 25 of them, leaving 75.
    for (const Case& c : cases) {
        // A new file also starts the part ids at 1 again, which the check on nPartId relies on.
        std::filesystem::remove_all(m_folder / "Database");
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> parts;
        for (int i = 0; i < 100; ++i)
            parts.push_back(MakePart(i * day + 1, 0.5, 2));
        ASSERT_TRUE(db.InsertParts(parts));
        const int deleted = db.PruneStep(c.keepDays, c.keepParts, now, c.step);
        EXPECT_EQ(db.PartCount(), c.left) << c.keepDays << " " << c.keepParts << " " << c.step;
        EXPECT_EQ(deleted, 100 - c.left);
        // Their items went with them: the oldest value left belongs to the oldest part left.
        const std::vector<SItemValue> values = db.LatestValues("P1", 1, 1000);
        ASSERT_EQ(static_cast<std::int64_t>(values.size()), c.left);
        // The ids run from 1 to 100 in order of time, so with 90 left the oldest is 100 - 90 + 1 =
        // 11.
        EXPECT_EQ(values.front().nPartId, 100 - c.left + 1);
    }
}

// The second change has an empty old value, the mark of a key that was not there before the save.
// It must come back as an empty text, and the changes in the order they were given.
TEST_F(ResultsDbTest, TeachSaveReadsBackWithItsChanges) {
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    STeachSave save;
    save.nTimeMs = 1234;
    save.strOperator = "bob";
    save.strWhat = "camera settings";
    save.changes = {{"Prod/P1/BMP.ini", "camera1", "shutter", "50", "80"},
                    {"Prod/P1/BMP.ini", "camera1", "gain", "", "160"}};
    const std::int64_t id = db.RecordTeachSave(save);
    ASSERT_GT(id, 0);
    STeachSave back;
    // Fills `back` and returns whether the save was found; the id is the one RecordTeachSave
    // returned.
    ASSERT_TRUE(db.TeachSaveById(id, back));
    EXPECT_EQ(back.strOperator, "bob");
    EXPECT_EQ(back.strWhat, "camera settings");
    ASSERT_EQ(back.changes.size(), 2u);
    EXPECT_EQ(back.changes[1].strKey, "gain");
    EXPECT_EQ(back.changes[1].strOldValue, "");
    EXPECT_EQ(back.changes[1].strNewValue, "160");
    EXPECT_EQ(db.TeachSaves(10).size(), 1u);
}

} // namespace
