#include "HistoryWnd.h"
#include "HistoryFixture.h"
#include "ProfileFile.h"
#include "TeachRecord.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

class HistoryWndTest : public CHistoryFixture {
protected:
    void SetUp() override {
        CHistoryFixture::SetUp();
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> parts;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        // 1500 parts in the last hour, values 0.0 .. 2.9 about item k + 0..3: some above max.
        for (int i = 0; i < 1500; ++i)
            parts.push_back(MakePart(now - (1500 - i) * 1000, (i % 30) * 0.1, 3));
        ASSERT_TRUE(db.InsertParts(parts));
    }
    // Gives null when no series has that name or it is not a line series, so callers check before
    // using the result.
    QLineSeries* Series(QChartView* view, const QString& name) {
        for (QAbstractSeries* s : view->chart()->series())
            if (s->name() == name)
                return qobject_cast<QLineSeries*>(s);
        return nullptr;
    }
};

TEST_F(HistoryWndTest, TrendHistogramFiguresAndTableShowTheLog) {
    CHistoryWnd window(DbPath(), "P1");
    // The spy is attached before the window is shown, so that an early StatsDone is counted as
    // well.
    QSignalSpy done(&window, &CHistoryWnd::StatsDone);
    window.show();
    ASSERT_EQ(window.ItemChoice()->count(), 3);
    EXPECT_EQ(window.ItemChoice()->itemText(0), QString::fromUtf8("头径尺寸1"));
    QLineSeries* values = Series(window.TrendView(), "Value");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->count(), 1000); // the latest 1000
    // The points are parts 500 to 1499, oldest first, so index 999 is part 1499: 1499 % 30 = 29,
    // giving 2.9 + 1 = 3.9 for item 1.
    EXPECT_DOUBLE_EQ(values->at(999).y(), (1499 % 30) * 0.1 + 1);
    ASSERT_NE(Series(window.TrendView(), "Max"), nullptr);
    EXPECT_DOUBLE_EQ(Series(window.TrendView(), "Max")->at(0).y(), 3);
    ASSERT_NE(Series(window.TrendView(), "Mean"), nullptr);
    // The count is looked at first, because wait() notices just the signals that come after it is
    // called.
    ASSERT_TRUE(done.count() > 0 || done.wait(10'000));
    EXPECT_TRUE(window.StatsLabel()->text().contains("n = 1500"))
        << window.StatsLabel()->text().toStdString();
    EXPECT_TRUE(window.StatsLabel()->text().contains("Cpk"))
        << window.StatsLabel()->text().toStdString();
    // Both limits are present and the values spread, so Cp must be a number and not the dash.
    EXPECT_FALSE(window.StatsLabel()->text().contains("Cp = —"));
    EXPECT_EQ(window.HistogramView()->chart()->series().size(), 1);
    QTableWidget* table = window.PartsTable();
    ASSERT_EQ(table->rowCount(), 200);
    // Newest first: part 1499 has 2.9 + 1 > 3 (NG, red), part 1490 has 2.0 + k within (OK, green).
    EXPECT_EQ(table->item(0, 1)->text(), "NG");
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor(220, 0, 0));
    // Row 9 is part 1490, whose item 1 measures exactly 3.0; a value on the limit still passes.
    EXPECT_EQ(table->item(9, 1)->text(), "OK");
    EXPECT_EQ(table->item(9, 1)->foreground().color(), QColor(0, 160, 0));
    if (qEnvironmentVariableIsSet("TORVANE_HISTORY_SCREENSHOT")) {
        QTest::qWait(300); // the charts lay themselves out on the next events
        window.grab().save(qEnvironmentVariable("TORVANE_HISTORY_SCREENSHOT"));
    }
}

// The latest parts say why a part was not judged whole: each item a region missed with the
// region to teach (the whole reason in the tool tip), other errors as errors, no part and
// time-out; a part judged whole says nothing.
// The station sizes a tool window from its hint as it opens it: the history's must leave the
// charts room for their axes (the layout's own hint made a window of about 300 x 210).
TEST_F(HistoryWndTest, OpenedAtItsHintTheWindowGivesTheChartsRoom) {
    CHistoryWnd window(DbPath(), "P1");
    window.ensurePolished();
    window.adjustSize();
    EXPECT_GE(window.width(), 500);
    EXPECT_GE(window.height(), 380);
    window.show();
    EXPECT_GE(window.TrendView()->width(), 200);
}

TEST_F(HistoryWndTest, LatestPartsSayWhyAndWhatToTeach) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    SInspectedPart missed = MakePart(now + 1, 0.5, 3);
    missed.items[0].strName = "头径尺寸";
    missed.items[0].eVerdict = EItemVerdict::kError;
    missed.items[0].strReason = "head edge not found inside C0: teach C0 on the head's rim";
    missed.items[1].strName = "塞孔";
    missed.items[1].eVerdict = EItemVerdict::kError;
    missed.items[1].strReason = "minimum above maximum";
    missed.bPartOk = false;
    SInspectedPart late = MakePart(now + 2, 0.5, 3);
    late.bTimedOut = true;
    late.bPartOk = false;
    late.items.clear();
    SInspectedPart good = MakePart(now + 3, 0.5, 3);
    good.items[0].strName = "头径尺寸";
    good.items[1].strName = "塞孔";
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        ASSERT_TRUE(db.InsertParts({missed, late, good}));
    }
    CHistoryWnd window(DbPath(), "P1");
    QTableWidget* table = window.PartsTable();
    ASSERT_GE(table->rowCount(), 3);
    ASSERT_EQ(table->horizontalHeaderItem(6)->text(), "Why");
    EXPECT_EQ(table->item(0, 6)->text(), QString()); // the good part, newest
    EXPECT_EQ(table->item(1, 6)->text(), "Time-out");
    EXPECT_EQ(table->item(2, 6)->text(), "Head diameter: Teach C0; Plugged recess: error");
    EXPECT_EQ(table->item(2, 6)->toolTip(),
              "Head diameter: head edge not found inside C0: teach C0 on the head's rim\n"
              "Plugged recess: minimum above maximum");
}

TEST_F(HistoryWndTest, RevertNeedsALoginAndRestoresTheChosenSave) {
    const std::string file = m_folder / "Prod/P1/BMP.ini";
    WriteFileText(file, "[Camera1]\nShutter=50\n");
    std::vector<STeachSave> saves;
    // The lambda holds a reference to the local vector, so the connection has to be cut before the
    // test ends.
    auto connection = QObject::connect(&TeachSaveNotifier(), &CTeachSaveNotifier::Saved,
                                       [&](const STeachSave& s) { saves.push_back(s); });
    RecordedSave("camera settings", {file},
                 [&] { return WriteProfileString(file, "Camera1", "Shutter", "90"); });
    ASSERT_EQ(saves.size(), 1u);
    {
        // The save is logged by hand under another operator, before the window is built, so that
        // the window finds it in the database.
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        saves[0].strOperator = "bob";
        ASSERT_GT(db.RecordTeachSave(saves[0]), 0);
    }
    CHistoryWnd window(DbPath(), "P1");
    QTableWidget* teach = window.TeachTable();
    ASSERT_EQ(teach->rowCount(), 1);
    EXPECT_EQ(teach->item(0, 1)->text(), "bob");
    EXPECT_EQ(teach->item(0, 6)->text(), "50");
    EXPECT_EQ(teach->item(0, 7)->text(), "90");
    teach->selectRow(0);
    EXPECT_FALSE(window.RevertButton()->isEnabled()); // nobody logged in
    window.SetEditAllowed(true);
    EXPECT_TRUE(window.RevertButton()->isEnabled());
    // The question box is answered "Yes" as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::Yes)->click();
    });
    window.RevertButton()->click();
    EXPECT_EQ(ReadProfileString(file, "Camera1", "Shutter", ""), "50");
    // A revert is itself a recorded save, so the notifier reports it as a second one.
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].strWhat, "revert");
    QObject::disconnect(connection);
}

// A row stands for its save: choosing one row chooses every row of that save, which the
// revert puts back together, and the window says so. Paths are shown whole.
TEST_F(HistoryWndTest, ChoosingARowChoosesItsWholeSaveAndTheWindowSaysTheRevertRestoresIt) {
    const std::string file = "Prod/P1/a-rather-long-product-folder-name/WlyRr.ini";
    STeachSave first, second;
    first.strWhat = "teach page 2";
    first.changes = {{file, "TotalLen", "MaxValue", "9.000", "9.100"},
                     {file, "TotalLen", "MinValue", "8.000", "8.100"},
                     {file, "HeadXiaLen", "IsCheck", "false", "true"}};
    second.strWhat = "regions";
    second.changes = {{"Prod/P1/ROI.ini", "ROI1", "Width", "100", "120"}};
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        ASSERT_GT(db.RecordTeachSave(first), 0);
        ASSERT_GT(db.RecordTeachSave(second), 0);
    }
    CHistoryWnd window(DbPath(), "P1");
    window.resize(900, 600);
    window.show();
    QTableWidget* teach = window.TeachTable();
    ASSERT_EQ(teach->rowCount(), 4);
    EXPECT_EQ(teach->item(0, 2)->text(), "regions"); // newest first
    EXPECT_EQ(teach->item(1, 2)->text(), "teach page 2");
    teach->setCurrentCell(2, 5);
    teach->selectRow(2);
    QList<int> rows;
    for (QTableWidgetItem* item : teach->selectedItems())
        if (!rows.contains(item->row()))
            rows << item->row();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(window.RevertButton()->text().contains("whole save"));
    auto* note = window.findChild<QLabel*>("revertNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains("every value of the chosen save"));
    const QString shown = teach->item(1, 3)->text();
    EXPECT_EQ(shown.toStdString(), file);
    EXPECT_GE(teach->columnWidth(3), teach->fontMetrics().horizontalAdvance(shown));
}

// The export's save dialog opens in the application's Export folder with a name of station,
// product and the range of parts.
TEST_F(HistoryWndTest, ExportSuggestsAFileInTheExportFolder) {
    WriteFileText(m_folder / "Data/setup.ini", "[Plant]\nStationId=line-7\n");
    CHistoryWnd window(DbPath(), "P1");
    const QString path = window.SuggestedExportPath();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_TRUE(path.startsWith(QString::fromStdString(m_folder / "Export/line-7_P1_")))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith("_" + today + ".csv")) << path.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "Export"));
}

} // namespace
