// The document's side of the history: the menu entry, parts and teach saves routed into
// Results.db, the operator added to a save, and the window opened without a login.
#include "CommandIds.h"
#include "HistoryWnd.h"
#include "ResultsDb.h"
#include "RstView.h"
#include "StationFixture.h"
#include "TeachRecord.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test starts the station inside the test process and drives the document directly, by
// command, by emitting its signals or through the teach-save notifier; the outcome is read from
// the widgets or, after Stop(), from the database.
class HistoryWiringTest : public StationTest {};

TEST_F(HistoryWiringTest, SetupMenuOpensTheHistoryWithoutLogin) {
    Start();
    QMenu menu;
    m_doc->BuildCameraMenu(&menu);
    QMenu* setup = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Setup")
            setup = action->menu();
    ASSERT_NE(setup, nullptr);
    // The history entry has to stay the last one of "Setup"; an entry added behind it fails this
    // test.
    QAction* history = setup->actions().back();
    EXPECT_EQ(history->text(), "History");
    EXPECT_EQ(history->data().toInt(), ID_HISTORY);
    EXPECT_TRUE(m_doc->IsCommandEnabled(ID_HISTORY)); // nobody logged in
    // The call must return with the window still open, since the search for it follows at once.
    ASSERT_TRUE(m_doc->OnCommand(ID_HISTORY));
    CHistoryWnd* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<CHistoryWnd*>(w); h && h->isVisible())
            window = h;
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->RevertButton()->isEnabled());
    window->close();
}

TEST_F(HistoryWiringTest, PartsAndTeachSavesReachTheDatabaseWithTheOperator) {
    Start();
    // The spy records only what is emitted after its construction, so it comes before the save.
    QSignalSpy saved(m_doc.get(), &CTorvaneDoc::TeachSaved);
    SInspectedPart part;
    part.nTimeMs = 1000;
    part.strProduct = "616405_001";
    part.items.push_back({3, "头径尺寸", 0, 4.5, true, true, 4, 5, EItemVerdict::kPass, ""});
    emit m_doc->PartInspected(part);
    // The save below names no operator, so the "bob" found later can only come from these two
    // fields.
    m_doc->m_strOperator = "bob";
    m_doc->m_bLoggedIn = true;
    STeachSave save;
    save.strWhat = "opacity";
    save.changes.push_back({"Data/setup.ini", "Transparent", "Val1", "128", "90"});
    // The count is checked without running the event loop, so the document has to pass the save on
    // synchronously.
    emit TeachSaveNotifier().Saved(save);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).value<STeachSave>().strOperator, "bob");
    Stop(); // the writer writes what waits before it ends
    CResultsDb db;
    ASSERT_TRUE(db.Open(m_app / "Database/Results.db"));
    // Looked up by product and by the 3 that the item above starts with.
    ASSERT_EQ(db.LatestValues("616405_001", 3, 10).size(), 1u);
    const std::vector<STeachSaveRow> saves = db.TeachSaves(10);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].save.strOperator, "bob");
    EXPECT_EQ(saves[0].save.changes[0].strNewValue, "90");
}

TEST_F(HistoryWiringTest, UnwritableLogMarksTheResultsView) {
    Start();
    emit m_doc->PartLogStateChanged(false, 3);
    QLabel* mark = m_frame->findChild<CRstView*>("RstView")->PartLogMark();
    ASSERT_NE(mark, nullptr);
    // isVisibleTo leaves out whether the parent itself is on screen, so a layout that hides the
    // results view does not matter.
    EXPECT_TRUE(mark->isVisibleTo(mark->parentWidget()));
    EXPECT_TRUE(mark->text().contains("3"));
    // The count stays 3, so the flag alone has to hide the mark.
    emit m_doc->PartLogStateChanged(true, 3);
    EXPECT_FALSE(mark->isVisibleTo(mark->parentWidget()));
}

} // namespace
