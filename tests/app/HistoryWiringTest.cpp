// The document's side of the history: the menu entry, parts and teach saves routed into
// Results.db, the operator added to a save, and the window opened without a login.
#include "CommandIds.h"
#include "HistoryWnd.h"
#include "LoginDlg.h"
#include "PartLogStatus.h"
#include "ResultsDb.h"
#include "RstView.h"
#include "StationFixture.h"
#include "StationInspection.h"
#include "StatusStrip.h"
#include "TeachRecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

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
    QSignalSpy saved(m_doc.get(), &CTorvaneDoc::TeachSaved);
    SInspectedPart part;
    part.nTimeMs = 1000;
    part.strProduct = "616405_001";
    part.items.push_back({3, "头径尺寸", 0, 4.5, true, true, 4, 5, EItemVerdict::kPass, ""});
    emit m_doc->Core().PartInspected(part);
    m_doc->Session().LogIn("bob");
    STeachSave save;
    save.strWhat = "opacity";
    save.changes.push_back({"Data/setup.ini", "Transparent", "Val1", "128", "90"});
    emit TeachSaveNotifier().Saved(save);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).value<STeachSave>().strOperator, "bob");
    Stop(); // the writer writes what waits before it ends
    CResultsDb db;
    ASSERT_TRUE(db.Open(m_app / "Database/Results.db"));
    ASSERT_EQ(db.LatestValues("616405_001", 3, 10).size(), 1u);
    const std::vector<STeachSaveRow> saves = db.TeachSaves(10);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].save.strOperator, "bob");
    EXPECT_EQ(saves[0].save.changes[0].strNewValue, "90");
}

// The part log's state in the status strip (visible in full screen) and the results view's
// mark, named as it is: LOG FULL with the parts waiting and dropped, a damaged file, writing.
TEST_F(HistoryWiringTest, PartLogStateShowsInTheStripAndTheMark) {
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    QLabel* mark = nullptr;
    const struct {
        EPartLogState state;
        std::int64_t waiting, dropped;
        const char* strip;
        const char* mark; // empty: no mark
    } cases[] = {
        {EPartLogState::kFull, 120, 0, "LOG FULL: waiting 120 parts", "LOG FULL"},
        {EPartLogState::kFull, 200000, 3, "LOG FULL: waiting 200000 parts, dropped 3",
         "LOG FULL (3 lost)"},
        {EPartLogState::kDamaged, 5, 0, "LOG DAMAGED: waiting 5 parts", "LOG DAMAGED"},
        {EPartLogState::kWriting, 0, 3, "Part log: writing", ""},
    };
    for (const auto& c : cases) {
        SPartLogStatus status;
        status.eState = c.state;
        status.nWaiting = c.waiting;
        status.nDropped = c.dropped;
        emit m_doc->PartLogStatusChanged(status);
        EXPECT_EQ(strip->PartLogText().toStdString(), c.strip);
        EXPECT_EQ(strip->PartLogInTrouble(), c.state != EPartLogState::kWriting) << c.strip;
        mark = m_frame->findChild<CRstView*>("RstView")->PartLogMark();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->isVisibleTo(mark->parentWidget()), *c.mark != 0) << c.strip;
        if (*c.mark) {
            EXPECT_EQ(mark->text().toStdString(), c.mark);
        }
    }
}

// A station started on the part log of a newer station says so in its strip, from the
// writer's own check, and never "LOG FULL".
TEST_F(HistoryWiringTest, ANewerPartLogIsSaidInTheStrip) {
    std::filesystem::create_directories(m_app / "Database");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(QString::fromStdString(m_app / "Database/Results.db"));
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(QSqlQuery(raw).exec("PRAGMA user_version=99"));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return strip->PartLogText().startsWith("LOG OF A NEWER"); }, 10000))
        << strip->PartLogText().toStdString();
    EXPECT_TRUE(strip->PartLogInTrouble());
}

// Parts carry the operator logged in when they were judged, "none" while nobody is; the
// inspection learns of logins and logouts, and of one that came before it started.
TEST_F(HistoryWiringTest, PartsCarryTheOperatorLoggedInWhenJudged) {
    Setup("[Inspect]\nEnabled=1\nTrigger=lock\n");
    Start();
    ASSERT_TRUE(m_doc->Users().AddUser("alice", "pw")) << m_doc->Users().LastError().toStdString();
    m_doc->StartInspection();
    ASSERT_NE(m_doc->Inspection(), nullptr);
    QSignalSpy parts(m_doc.get(), &CTorvaneDoc::PartInspected);
    auto judge = [&] {
        const int before = parts.count();
        m_doc->Inspection()->TriggerNow("manual");
        EXPECT_TRUE(QTest::qWaitFor([&] { return parts.count() > before; }, 5000));
        return parts.count() > before ? parts.last().at(0).value<SInspectedPart>().strOperator
                                      : std::string("(no part)");
    };
    EXPECT_EQ(judge(), "none");
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget())) {
            login->m_pName->setText("alice");
            login->m_pPassword->setText("pw");
            login->OnOK();
        }
    });
    answer.start(10);
    ASSERT_TRUE(m_doc->OnCommand(ID_LOGIN));
    answer.stop();
    ASSERT_TRUE(m_doc->Session().IsLoggedIn());
    EXPECT_EQ(judge(), "alice");
    m_doc->StopInspection();
    m_doc->StartInspection(); // started again while alice is logged in
    EXPECT_EQ(judge(), "alice");
}

} // namespace
