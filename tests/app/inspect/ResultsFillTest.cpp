#include "InspectTestApp.h"
#include "InspectionStats.h"
#include "ProductSettings.h"
#include "RstView.h"
#include "VerdictGlance.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

QString Text(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QColor Background(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->background().color() : QColor();
}

// A part that measured head diameter `d` (item 1, CCD1, limits 4..5) and head height (item
// 9, CCD2) as 2.0 passing.
SInspectedPart HeadPart(double d) {
    SInspectedPart part;
    part.bCameraInspected[0] = part.bCameraInspected[1] = true;
    part.dInspectMs = 6.25;
    SInspectedItem head{1, "头径尺寸", 0, d, true, true, 4.0, 5.0, EItemVerdict::kPass, ""};
    if (d > 5.0)
        head.eVerdict = EItemVerdict::kTooLarge;
    if (d < 4.0)
        head.eVerdict = EItemVerdict::kTooSmall;
    SInspectedItem height{9, "头高", 1, 2.0, true, true, 1.5, 2.5, EItemVerdict::kPass, ""};
    part.items = {head, height};
    part.bCameraOk[0] = head.eVerdict == EItemVerdict::kPass;
    part.bPartOk = part.bCameraOk[0];
    return part;
}

SInspectedPart TimedOutPart() {
    SInspectedPart part;
    part.bCameraInspected[0] = part.bCameraInspected[1] = true;
    part.bTimedOut = true;
    part.bCameraOk[0] = part.bCameraOk[1] = false;
    return part;
}

struct SView {
    CProductSettings settings;
    std::unique_ptr<CRstView> view;
    SView() {
        App();
        settings.Item(ItemId::HeadD).IsCheck = true;
        settings.Item(ItemId::HeadHeight).IsCheck = true;
        view = std::make_unique<CRstView>(settings, 1024);
        view->resize(1024 - 652 - 1, 485);
        view->OnInitialUpdate();
    }
};

const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x40, 0x40);

} // namespace

TEST(ResultsFillTest, CountsYieldValuesAndColoursAfterASeriesOfParts) {
    SView v;
    // Good, too large, too small, good, time-out, no part (counts nowhere).
    SInspectedPart noPart;
    noPart.bPartPresent = false;
    for (const SInspectedPart& part :
         {HeadPart(4.5), HeadPart(5.31234), HeadPart(3.9), HeadPart(4.6), TimedOutPart(), noPart})
        v.view->ShowPart(part);

    QTableWidget* stat = v.view->StatGrid();
    // CCD1: 5 parts, 2 good, 3 failed, 40 % yield, 1 time-out; the last time is the time-out's.
    EXPECT_EQ(Text(stat, 1, 1), "0.0");
    EXPECT_EQ(Text(stat, 1, 2), "5");
    EXPECT_EQ(Text(stat, 1, 3), "2");
    EXPECT_EQ(Text(stat, 1, 4), "3");
    EXPECT_EQ(Text(stat, 1, 5), "40.0%");
    EXPECT_EQ(Text(stat, 1, 6), "1");
    // CCD2 passed each measured part; the time-out failed it.
    EXPECT_EQ(Text(stat, 2, 2), "5");
    EXPECT_EQ(Text(stat, 2, 4), "1");
    EXPECT_EQ(Text(stat, 2, 5), "80.0%");
    // CCD3 has no checked item: never counted.
    EXPECT_EQ(Text(stat, 3, 2), "0");

    QTableWidget* result = v.view->ResultGrid();
    // Rows: header, CCD1's two title rows, item 1 at row 3; CCD2's titles at 4, 5, item 9 at 6.
    EXPECT_EQ(Text(result, 3, 0), "Head diameter");
    EXPECT_EQ(Text(result, 3, 2), "T/O"); // the last part timed out
    EXPECT_EQ(Background(result, 3, 2), kRed);
    EXPECT_EQ(Text(result, 3, 4), "1"); // too small
    EXPECT_EQ(Text(result, 3, 5), "1"); // too large
    EXPECT_EQ(Text(result, 3, 6), "0");
    EXPECT_EQ(Text(result, 6, 0), "Head height");

    v.view->ShowPart(HeadPart(5.31234));
    EXPECT_EQ(Text(result, 3, 1), "4.000");
    EXPECT_EQ(Text(result, 3, 2), "5.312"); // the item's precision
    EXPECT_EQ(Text(result, 3, 3), "5.000");
    EXPECT_EQ(Background(result, 3, 2), kRed);
    EXPECT_EQ(Text(result, 3, 5), "2");
    v.view->ShowPart(HeadPart(4.5));
    EXPECT_EQ(Background(result, 3, 2), kGreen);
    EXPECT_EQ(Background(result, 6, 2), kGreen);
}

TEST(ResultsFillTest, RowsRebuildForNewCheckedItemsAndResetZeroesEveryCount) {
    SView v;
    v.view->ShowPart(HeadPart(5.5));
    QTableWidget* result = v.view->ResultGrid();
    ASSERT_EQ(result->rowCount(), 9);

    // The teach sheet saved: Head diameter no longer checked, Plating and Head width now are.
    v.settings.Item(ItemId::HeadD).IsCheck = false;
    v.settings.Item(ItemId::DianD).IsCheck = true;
    v.settings.Item(ItemId::HeadWidth).IsCheck = true;
    v.view->RebuildRows();
    ASSERT_EQ(result->rowCount(), 10);
    EXPECT_EQ(Text(result, 3, 0), "Plating");
    EXPECT_EQ(Text(result, 3, 2), ""); // nothing stale from the old row 3
    EXPECT_EQ(Text(result, 3, 5), "");
    EXPECT_EQ(Text(result, 6, 0), "Head height");
    EXPECT_EQ(Text(result, 7, 0), "Head width");
    EXPECT_EQ(Text(v.view->StatGrid(), 1, 2), "0"); // the totals restart with the items

    v.view->ResetStatistics();
    EXPECT_EQ(Text(v.view->StatGrid(), 1, 2), "0");
    EXPECT_EQ(Text(v.view->StatGrid(), 1, 4), "0");
    EXPECT_EQ(v.view->Stats().Camera(0).nTotal, 0);
    EXPECT_EQ(v.view->Stats().Item(1).nTooLarge, 0);
}

// A teach save restarts the camera totals and the item counts together, or neither: the failed
// parts of a camera are never more than its items' failures. The grid says since when.
TEST(ResultsFillTest, TotalsAndItemCountsRestartTogetherOrNotAtAll) {
    SView v;
    for (double d : {5.5, 3.5, 4.5, 5.6})
        v.view->ShowPart(HeadPart(d));
    QTableWidget* stat = v.view->StatGrid();
    QTableWidget* result = v.view->ResultGrid();
    QLabel* since = v.view->CountsSince();
    ASSERT_NE(since, nullptr);
    EXPECT_TRUE(since->isVisibleTo(v.view.get()));
    EXPECT_TRUE(since->text().startsWith("Counts since ")) << since->text().toStdString();
    auto itemFailures = [&] { return Text(result, 3, 4).toInt() + Text(result, 3, 5).toInt(); };
    EXPECT_EQ(Text(stat, 1, 4), "3");
    EXPECT_EQ(itemFailures(), 3);

    // A save that leaves the same items checked (new limits): every count goes on.
    v.settings.Item(ItemId::HeadD).MaxValue = 6.0;
    v.view->RebuildRows();
    EXPECT_EQ(Text(stat, 1, 4), "3");
    EXPECT_EQ(itemFailures(), 3);
    EXPECT_EQ(v.view->Stats().Item(1).nTooLarge, 2);

    // Other items checked: both restart, and the grid says they count from now.
    v.view->ShowPart(HeadPart(5.9));
    const QString before = since->text();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the shown time moves on
    v.settings.Item(ItemId::DianD).IsCheck = true;
    v.view->RebuildRows();
    EXPECT_EQ(v.view->Stats().Camera(0).nFailed, 0);
    EXPECT_EQ(v.view->Stats().Item(1).nTooLarge, 0);
    EXPECT_EQ(Text(stat, 1, 4), "0");
    EXPECT_NE(since->text(), before);
    v.view->ShowPart(HeadPart(5.9));
    EXPECT_EQ(Text(stat, 1, 4), "1");
    EXPECT_EQ(Text(result, 4, 0), "Plating");
    EXPECT_EQ(Text(result, 3, 5), "1");
}

TEST(ResultsFillTest, FitToPaneLaysTheGridsOverTheWholePane) {
    SView v;
    v.view->FitToPane(QSize(342, 768));
    // The glance takes the top quarter, the statistics a fifth of the rest below it.
    EXPECT_EQ(v.view->Glance()->geometry(), QRect(0, 0, 332, 192));
    EXPECT_EQ(v.view->StatGrid()->geometry(), QRect(0, 197, 332, 151));
    const QRect result = v.view->ResultGrid()->geometry();
    EXPECT_EQ(result.top(), 353); // 5 pixels below the statistics
    EXPECT_EQ(result.bottom(), 768 - 10 - 1);
    v.view->FitToPane(QSize());
    EXPECT_EQ(v.view->StatGrid()->geometry(), QRect(0, 0, 342, 158));
}
