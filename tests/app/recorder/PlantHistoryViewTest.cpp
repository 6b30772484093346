// The dashboard's plant view against a real PostgreSQL filled through the recorder's own
// writer: yields per station over shift, day and week, Cp/Cpk of one item across stations,
// and a station's stored parts page by page; plus the capability arithmetic as a table.
#include "PlantHistoryView.h"
#include "PostgresFixture.h"
#include "RecorderDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace {
// QApplication keeps references to argc and argv, so all three are static. The object is made on
// the first call and never deleted, so it outlasts every widget of the tests.
QApplication& App() {
    static int argc = 1;
    static char name[] = "plant_history_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Delivers this thread's events in slices of up to 20 ms until done holds. The condition is tested
// before the clock, so one that already holds succeeds whatever the limit; false means the time
// ran out.
bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The verdict follows ok alone and is not derived from the value: part 2 below is NG with 5.00,
// well inside 4.9 to 5.1.
SRecord Part(const QString& station, std::int64_t seq, std::int64_t timeMs, bool ok, double value) {
    SRecord r;
    r.eKind = ERecordKind::kPart;
    r.strStation = station;
    r.part.nRun = 1;
    r.part.nSeq = seq;
    r.part.nPartTimeMs = r.part.nSentMs = timeMs;
    r.part.strProduct = "616405_001";
    r.part.strOperator = "op1";
    r.part.bOk = ok;
    SRecordedItem item;
    item.nItemNo = 1;
    item.strName = "head";
    item.bHasValue = item.bHasLo = item.bHasHi = true;
    item.dValue = value;
    item.dLo = 4.9;
    item.dHi = 5.1;
    item.nVerdict = ok ? 0 : 2;
    r.part.items.push_back(item);
    return r;
}

// A cell without an item reads as empty text, so a missing cell fails its comparison instead of
// crashing the test.
QString Cell(QTableWidget* t, int row, int column) {
    QTableWidgetItem* i = t->item(row, column);
    return i ? i->text() : QString();
}
} // namespace

// Sigma is the sample deviation: squares of 0.02, 0 and 0.02 add to 0.0008, divided by n - 1 = 2
// gives 0.0004, root 0.02. Cp is 0.2 / (6 * 0.02) and Cpk 0.1 / (3 * 0.02), both 1.667. One limit
// gives Cpk without Cp; no spread or a single value gives neither.
TEST(PlantHistoryCapability, CpAndCpkFromSums) {
    struct SCase {
        const char* name;
        std::vector<double> values;
        bool hasLo, hasHi;
        bool ok, hasCp;
        double cp, cpk;
    };
    // Values 4.98, 5.00, 5.02: mean 5.00, sigma 0.02.
    const SCase cases[] = {
        {"both limits", {4.98, 5.00, 5.02}, true, true, true, true, 0.2 / 0.12, 0.1 / 0.06},
        {"upper only", {4.98, 5.00, 5.02}, false, true, true, false, 0, 0.1 / 0.06},
        {"no spread", {5.0, 5.0, 5.0}, true, true, false, false, 0, 0},
        {"one value", {5.0}, true, true, false, false, 0, 0},
    };
    for (const SCase& c : cases) {
        double sum = 0, sumsq = 0;
        for (double v : c.values) {
            sum += v;
            sumsq += v * v;
        }
        SStationCapability cap;
        // Both limits are passed in each case; the two flags alone say whether they count.
        EXPECT_EQ(Capability(static_cast<std::int64_t>(c.values.size()), sum, sumsq, c.hasLo, 4.9,
                             c.hasHi, 5.1, cap),
                  c.ok)
            << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(cap.bHasCp, c.hasCp) << c.name;
        if (c.hasCp) {
            EXPECT_NEAR(cap.dCp, c.cp, 1e-6) << c.name;
        }
        EXPECT_NEAR(cap.dCpk, c.cpk, 1e-6) << c.name;
    }
}

TEST(PlantHistoryView, ShowsYieldsCapabilityAndAStationsStoredParts) {
    App();
    // Declared before db and view, so it is destroyed after them and the server outlives its
    // clients.
    CTestPostgres postgres;
    ASSERT_TRUE(postgres.Start()) << postgres.Problem();
    CRecorderDatabase db;
    std::string problem;
    ASSERT_TRUE(db.Connect(postgres.Conninfo(), problem)) << problem;
    ASSERT_TRUE(db.Migrate(problem)) << problem;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch(), hour = 3600000;
    // s1: 3 parts in the shift (one NG), 1 more 12 h ago; s2: 2 parts 3 days ago. 250 of s1
    // further back fill more than one page of the detail.
    std::vector<SRecord> records = {
        Part("s1", 1, now - hour, true, 4.98),      Part("s1", 2, now - hour, false, 5.00),
        Part("s1", 3, now - hour, true, 5.02),      Part("s1", 4, now - 12 * hour, true, 5.00),
        Part("s2", 1, now - 72 * hour, true, 5.05), Part("s2", 2, now - 72 * hour, true, 5.07)};
    // Sequences from 100 on stay clear of 1 to 4, as all parts share run 1. At 30 days back they
    // fall outside the week and must not change the yields.
    for (int i = 0; i < 250; ++i)
        records.push_back(Part("s1", 100 + i, now - 30 * 24 * hour - i * 1000, true, 5.0));
    SBatchCounts counts;
    ASSERT_EQ(db.Write(records, {}, counts, problem), EWriteResult::kOk) << problem;

    CPlantHistoryView view(postgres.Conninfo());
    view.resize(900, 600);
    view.show();
    // Three rows are the two stations and the line for all of them.
    ASSERT_TRUE(Pump([&] { return view.Pending() == 0 && view.CapabilityTable()->rowCount() == 3; },
                     std::chrono::seconds(10)));
    QTableWidget* y = view.YieldTable();
    ASSERT_EQ(y->rowCount(), 2);
    EXPECT_EQ(Cell(y, 0, 0), "s1");
    EXPECT_EQ(Cell(y, 0, 1), "66.7 % (3)");
    EXPECT_EQ(Cell(y, 0, 2), "75.0 % (4)");
    EXPECT_EQ(Cell(y, 0, 3), "75.0 % (4)");
    EXPECT_EQ(Cell(y, 1, 0), "s2");
    // No part in the shift shows a dash, not a yield of 0 %.
    EXPECT_EQ(Cell(y, 1, 1), "—");
    EXPECT_EQ(Cell(y, 1, 3), "100.0 % (2)");
    QTableWidget* c = view.CapabilityTable();
    EXPECT_EQ(Cell(c, 0, 0), "s1");
    EXPECT_EQ(Cell(c, 0, 1), "4");
    EXPECT_EQ(Cell(c, 2, 0), "All stations");
    // Four values of s1 and two of s2; the 250 old parts are left out.
    EXPECT_EQ(Cell(c, 2, 1), "6");
    // s1 in the week: 4.98, 5.00, 5.02, 5.00 -> sigma 0.01633, Cp 2.04, Cpk 2.04.
    EXPECT_EQ(Cell(c, 0, 4), "2.04");
    // Equal to Cp because the mean 5.00 lies midway between the limits.
    EXPECT_EQ(Cell(c, 0, 5), "2.04");

    view.ShowStation("s1");
    // s1 has 254 stored parts, so 200 rows are one full page.
    ASSERT_TRUE(Pump([&] { return view.Pending() == 0 && view.PartsTable()->rowCount() == 200; },
                     std::chrono::seconds(10)));
    // Parts 1 to 3 share one time, so the higher sequence has to break the tie.
    EXPECT_EQ(Cell(view.PartsTable(), 0, 1), "1 / 3"); // newest first
    EXPECT_EQ(Cell(view.PartsTable(), 0, 5), "1=5.02");
    EXPECT_EQ(Cell(view.PartsTable(), 1, 4), "NG");
    // The exclamation mark goes with the item's failed verdict, and 5.00 is shown as 5.
    EXPECT_EQ(Cell(view.PartsTable(), 1, 5), "1=5!");
}
