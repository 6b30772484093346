// The station's shell: what survives an early end, the toolbar's enabling, menus, the frame
// section at close, and closing other windows by their title.
#include "StationFixture.h"

#include "LoginDlg.h"
#include "UserDatabase.h"

#include "StatusStrip.h"

#include "CameraSettingsDlg.h"
#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "ImageToolBar.h"
#include "PeerWindows.h"
#include "PortDlg.h"
#include "ProfileFile.h"
#include "WindowMessages.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>

namespace {

QAction* ToolAction(CMainFrame* frame, int id) {
    for (QAction* action : frame->ToolBar()->actions()) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

TEST_F(StationTest, AnEndBeforeTheDeferredStartUpKeepsTheStoredLayout) {
    Setup("[BMPDisplay]\nMode=上下\n");
    Start(false); // ends before the deferred start-up has read the layout
    Stop();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", ""), "上下");
}

TEST_F(StationTest, ToolbarFollowsTheDocumentFlags) {
    Start();
    QAction* login = ToolAction(m_frame.get(), ID_LOGIN);
    QAction* port = ToolAction(m_frame.get(), ID_PORT_SETUP);
    ASSERT_TRUE(login && port);
    EXPECT_TRUE(login->isEnabled());
    EXPECT_FALSE(port->isEnabled());
    m_doc->Session().LogIn("admin"); // at once
    EXPECT_FALSE(login->isEnabled());
    EXPECT_TRUE(port->isEnabled());
    CTorvaneDocTestPeer::SetPortDlgOpenSilently(*m_doc, true); // changed behind the document's back: the next idle time
    QEventLoop idle;
    QTimer::singleShot(50, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_FALSE(port->isEnabled());
}

// The login window offers the name of the operator who logged in last, also after a restart;
// before anybody has logged in it offers none.
TEST_F(StationTest, LoginOffersTheLastOperatorsName) {
    {
        CUserDatabase users;
        ASSERT_TRUE(users.CreateIfMissing());
        ASSERT_TRUE(users.AddUser("alice", "pw"));
    }
    QStringList offered;
    auto login = [&](const QString& name, const QString& password) {
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            offered << dialog->m_pName->text();
            dialog->m_pName->setText(name);
            dialog->m_pPassword->setText(password);
            dialog->OnOK();
        });
        answer.start();
        m_doc->OnCommand(ID_LOGIN);
    };
    Start(false);
    login("alice", "pw");
    EXPECT_TRUE(m_doc->Session().IsLoggedIn());
    Stop();
    Start(false);
    login("alice", "pw");
    EXPECT_EQ(offered, (QStringList{"", "alice"}));
}

// The Setup menu turns inspection on and off for an operator, and the next start does the same.
TEST_F(StationTest, SetupMenuTurnsInspectionOnAndOffAndTheNextStartKeepsIt) {
    std::vector<std::unique_ptr<QMenu>> menus; // a new menu each time, as the pop-up is
    auto entry = [&]() -> QAction* {
        menus.push_back(std::make_unique<QMenu>());
        m_doc->BuildCameraMenu(menus.back().get());
        for (QAction* action : menus.back()->findChildren<QAction*>())
            if (action->data().toInt() == ID_INSPECTION_ON_OFF)
                return action;
        return nullptr;
    };
    auto enabled = [&] {
        return ReadProfileString(m_app / "Data/setup.ini", "Inspect", "Enabled", "<none>");
    };
    Start(false);
    QAction* inspection = entry();
    ASSERT_NE(inspection, nullptr);
    EXPECT_TRUE(inspection->isCheckable());
    EXPECT_FALSE(inspection->isChecked());
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_INSPECTION_ON_OFF)); // nobody logged in
    m_doc->OnCommand(ID_INSPECTION_ON_OFF);
    EXPECT_EQ(m_doc->Inspection(), nullptr);
    EXPECT_EQ(enabled(), "<none>");

    m_doc->Session().LogIn("admin");
    m_doc->OnCommand(ID_INSPECTION_ON_OFF);
    EXPECT_NE(m_doc->Inspection(), nullptr);
    EXPECT_EQ(enabled(), "1");
    EXPECT_TRUE(entry()->isChecked());
    Stop();

    Start(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_doc->Inspection() != nullptr; }));
    m_doc->Session().LogIn("admin");
    m_doc->OnCommand(ID_INSPECTION_ON_OFF);
    EXPECT_EQ(m_doc->Inspection(), nullptr);
    EXPECT_EQ(enabled(), "0");
    EXPECT_FALSE(entry()->isChecked());
}

TEST_F(StationTest, NoWindowOffersTheToolbarMenu) {
    Start();
    EXPECT_EQ(m_frame->createPopupMenu(), nullptr);
    // The request that follows a camera view's own menu ends in the view.
    QWidget* control = m_frame->m_pView2->DisplayControl();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              control->mapToGlobal(QPoint(5, 5)));
    request.ignore();
    QApplication::sendEvent(control, &request);
    EXPECT_TRUE(request.isAccepted());
}

TEST_F(StationTest, TheClosingStationRemovesTheFrameSection) {
    Start();
    const std::string name = getenv("TORVANE_FRAME_SECTION");
    int fd = shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    close(fd);
    m_frame->close();
    Stop();
    EXPECT_LT(shm_open(name.c_str(), O_RDONLY, 0), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(StationTest, ClosingByTitleWaitsUntilEveryWindowIsGone) {
    // One peer answers and lingers half a second; the other goes at once.
    PeerWindows peers("Dorvik", {500, 0});
    ASSERT_EQ(peers.m_nListening, 2);
    ASSERT_EQ(ListWindowEndpoints("Dorvik").size(), 2u);
    CloseWindowsTitled("Dorvik");
    EXPECT_EQ(peers.m_nCloses, 2);
    EXPECT_TRUE(ListWindowEndpoints("Dorvik").empty());
}

} // namespace

namespace {

template <typename Window> std::vector<Window*> OpenWindows() {
    std::vector<Window*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            found.push_back(window);
    }
    return found;
}

TEST_F(StationTest, ToolWindowsOpenOnceAndTheirCommandsFollowLoginAndClosing) {
    Start();
    m_doc->OnCommand(ID_PORT_SETUP); // not logged in: disabled, nothing opens
    EXPECT_TRUE(OpenWindows<CPortDlg>().empty());

    m_doc->Session().LogIn("admin");
    for (int id : {ID_PORT_SETUP, ID_PORT_SETUP, ID_CAMERA_SETUP, ID_CAMERA_SETUP})
        m_doc->OnCommand(id); // the second of each finds its command disabled
    ASSERT_EQ(OpenWindows<CPortDlg>().size(), 1u);
    ASSERT_EQ(OpenWindows<CCameraSettingsDlg>().size(), 1u);
    EXPECT_TRUE(m_doc->IsPortDlgOpen() && m_doc->IsCameraDlgOpen());
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_PORT_SETUP));

    // Logging out leaves the windows open; closing one clears its flag.
    m_doc->Session().LogOut();
    EXPECT_EQ(OpenWindows<CPortDlg>().size(), 1u);
    OpenWindows<CPortDlg>().front()->close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_doc->IsPortDlgOpen(); }));
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_PORT_SETUP)); // until the next login
    m_doc->Session().LogIn("admin");
    EXPECT_TRUE(m_doc->IsCommandEnabled(ID_PORT_SETUP));
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_CAMERA_SETUP)); // its window is still open
    OpenWindows<CCameraSettingsDlg>().front()->close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_doc->IsCameraDlgOpen(); }));
}

// In the left-right layout of a 1024 x 768 screen the camera settings window opens clear of
// the clicked view's picture (over the other one) and the teach sheet clear of CCD1's as far as
// its width allows; both lie wholly on the screen above the status strip.
// Where a tool window goes is settled before it is first shown: a window manager places the
// frame, title bar included, where the first map asks (a move after it may leave the title
// bar above the top of the screen).
TEST_F(StationTest, ToolWindowsArePlacedBeforeTheyAreFirstShown) {
    Start();
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    QApplication::processEvents();
    m_doc->Session().LogIn("admin");
    struct CShowWatch : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->inherits("QDialog"))
                shownAt[watched->metaObject()->className()] = static_cast<QWidget*>(watched)->pos();
            return false;
        }
        std::map<std::string, QPoint> shownAt;
    } watch;
    qApp->installEventFilter(&watch);
    const std::pair<int, const char*> windows[] = {{ID_CAMERA_SETUP, "CCameraSettingsDlg"},
                                                   {ID_TEACH, "CTchSheet"},
                                                   {ID_PORT_SETUP, "CPortDlg"}};
    for (const auto& [id, name] : windows) {
        m_doc->SetActiveView(m_frame->m_pView2); // CCD2 beside CCD1: not the screen's corner
        m_doc->OnCommand(id);
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(name))
                window = w;
        ASSERT_NE(window, nullptr) << name;
        ASSERT_EQ(watch.shownAt.count(name), 1u) << name;
        EXPECT_EQ(watch.shownAt[name], window->pos()) << name;
        EXPECT_GE(window->frameGeometry().top(), 0) << name;
        window->close();
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&watch);
}

TEST_F(StationTest, CameraSettingsAndTeachSheetOpenBesideTheViewTheyEdit) {
    Start();
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    QApplication::processEvents();
    m_doc->Session().LogIn("admin");
    auto picture = [](CCameraView* view) {
        const QRect port(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        const QWidget* control = view->DisplayControl();
        return port.intersected(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    };
    auto covered = [](const QRect& window, const QRect& picture) {
        const QRect both = window.intersected(picture);
        return both.isEmpty() ? 0 : both.width() * both.height();
    };
    const QRect room(0, 0, 1024, 768 - CStatusStrip::kHeight);
    CCameraView* views[] = {m_frame->m_pView1, m_frame->m_pView2};
    for (int clickedIndex = 0; clickedIndex < 2; ++clickedIndex) {
        CCameraView* clicked = views[clickedIndex];
        CCameraView* other = views[1 - clickedIndex];
        m_doc->SetActiveView(clicked);
        m_doc->OnCommand(ID_CAMERA_SETUP);
        ASSERT_EQ(OpenWindows<CCameraSettingsDlg>().size(), 1u);
        QWidget* window = OpenWindows<CCameraSettingsDlg>().front();
        const QRect placed = window->frameGeometry();
        EXPECT_TRUE(room.contains(placed)) << clicked->objectName().toStdString();
        EXPECT_LT(covered(placed, picture(clicked)), covered(placed, picture(other)))
            << clicked->objectName().toStdString();
        window->close();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_doc->IsCameraDlgOpen(); }));
    }

    m_doc->SetActiveView(m_frame->m_pView2); // the sheet's first page is CCD1's all the same
    m_doc->OnCommand(ID_TEACH);
    QWidget* sheet = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->inherits("CTchSheet"))
            sheet = window;
    }
    ASSERT_NE(sheet, nullptr);
    const QRect placed = sheet->frameGeometry();
    EXPECT_TRUE(room.contains(placed));
    const QRect ccd1 = picture(m_frame->m_pView1);
    // Wider than half the screen, it leaves CCD1's left part in view.
    EXPECT_LT(covered(placed, ccd1), ccd1.width() * ccd1.height() * 3 / 4);
    EXPECT_EQ(placed.right(), room.right());
    sheet->close();
}

// Tool windows are children of the main window and tell the document as they go; the main
// window must be past listening by then (this crashed with a double free).
TEST_F(StationTest, EndingWithToolWindowsOpenEndsCleanly) {
    Start();
    m_doc->Session().LogIn("admin");
    for (int id : {ID_PORT_SETUP, ID_CAMERA_SETUP, ID_TEACH})
        m_doc->OnCommand(id);
    ASSERT_EQ(OpenWindows<CCameraSettingsDlg>().size(), 1u);
    m_frame.reset();
    EXPECT_FALSE(m_doc->IsCameraDlgOpen() || m_doc->IsPortDlgOpen() || m_doc->IsTeachOpen());
}

TEST_F(StationTest, TheCloseRequestSwitchesTheOutputsOffFirst) {
    const std::string card = m_app / "card.txt";
    Setup("[OutputCard]\nDevice=sim:" + card + "\n");
    Start();
    ASSERT_TRUE(m_doc->Core().OutputCard().SetOutputBit(3, true));
    EXPECT_EQ(ReadFileText(card), "0x0008\n");
    m_frame->close();
    EXPECT_EQ(ReadFileText(card), "0x0000\n");
}

} // namespace

namespace {

struct CommandCase {
    int id;
    const char* loggedOut; // what the command does: windows it opens, flags it sets
    const char* loggedIn;
};

// What one command does on the station: the windows it opens (modal ones are answered with
// their escape at once), the document flags it changes and whether it asks to close.
class CommandProbe {
public:
    CommandProbe(CTorvaneDoc* doc) : m_doc(doc) {
        // The close request is counted here instead of closing the frame.
        QObject::disconnect(doc, &CTorvaneDoc::CloseRequested, nullptr, nullptr);
        QObject::connect(doc, &CTorvaneDoc::CloseRequested, [this] { ++m_nCloses; });
    }

    std::string Run(int id) {
        const std::vector<QWidget*> before = VisibleWindows();
        const std::vector<bool> flags = Flags();
        std::string done;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&done] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                done += std::string(" ") + modal->metaObject()->className();
                modal->close();
            }
        });
        answer.start();
        const int closes = m_nCloses;
        m_doc->OnCommand(id);
        answer.stop();
        std::vector<QWidget*> opened;
        for (QWidget* window : VisibleWindows()) {
            if (std::find(before.begin(), before.end(), window) == before.end()) {
                done += std::string(" ") + window->metaObject()->className();
                opened.push_back(window);
            }
        }
        const std::vector<bool> after = Flags();
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (after[i] != flags[i])
                done += std::string(after[i] ? " +" : " -") + kFlagNames[i];
        }
        if (m_nCloses != closes)
            done += " close";
        // Back to the start for the next command.
        for (QWidget* window : opened)
            window->close();
        ProcessEventsUntil([this, &flags] { return Flags() == flags; });
        return done.empty() ? "-" : done.substr(1);
    }

private:
    static std::vector<QWidget*> VisibleWindows() {
        std::vector<QWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                found.push_back(widget);
        }
        return found;
    }
    static constexpr const char* kFlagNames[] = {"LoggedIn", "UserMgmt",  "ProductMgmt",
                                                 "PortDlg",  "CameraDlg", "Teach"};
    std::vector<bool> Flags() const {
        return {m_doc->Session().IsLoggedIn(), m_doc->IsUserMgmtOpen(), m_doc->IsProductMgmtOpen(),
                m_doc->IsPortDlgOpen(), m_doc->IsCameraDlgOpen(), m_doc->IsTeachOpen()};
    }

    CTorvaneDoc* m_doc;
    int m_nCloses = 0;
};

// Every command id, with nobody and with an operator logged in. Commands without an action do
// nothing at all; tool windows open only for an operator.
TEST_F(StationTest, EveryCommandOpensOnlyItsOwnWindow) {
    const CommandCase cases[] = {
        {ID_FILE_OPEN, "QFileDialog", "QFileDialog"},
        {ID_OPEN_FILE, "QFileDialog", "QFileDialog"},
        {ID_FILE_SAVE, "-", "-"},
        {ID_APP_ABOUT, "CAboutDlg", "CAboutDlg"},
        {ID_LOGIN, "CLoginDlg", "-"},
        {ID_LOGOUT, "-", "QMessageBox"}, // answered "Cancel": still logged in
        {ID_USER_MGMT, "-", "-"},
        {ID_PRODUCT_MGMT, "-", "-"},
        {ID_PORT_SETUP, "-", "CPortDlg +PortDlg"},
        {ID_CAMERA_SETUP, "-", "CCameraSettingsDlg +CameraDlg"},
        {ID_RUN_MEASURE, "-", "-"},
        {ID_PICTURE_NEXT, "-", "-"},
        {ID_PICTURE_PREV, "-", "-"},
        {ID_PICTURE_FIRST, "-", "-"},
        {ID_PICTURE_LAST, "-", "-"},
        {ID_TEACH, "-", "CTchSheet +Teach"},
        {ID_HIDE_TARGET, "-", "-"},
        {ID_SHOW_TARGET, "-", "-"},
        {ID_EXIT, "close", "close"},
        {ID_LAYOUT_LEFT_RIGHT, "-", "-"},
        {ID_START_VIDEO, "-", "-"},
        {ID_STOP_VIDEO, "-", "-"},
        {ID_ZOOM_IN, "-", "-"},
        {ID_ZOOM_OUT, "-", "-"},
        {ID_ORIGINAL_SIZE, "-", "-"},
        {ID_FIT_TO_PANE, "-", "-"},
        {ID_CLEAR_MARK, "-", "-"},
        {ID_LAYOUT_ONLY_LEFT, "-", "-"},
        {ID_LAYOUT_ONLY_RIGHT, "-", "-"},
        {ID_LAYOUT_UP_DOWN, "-", "-"},
        {ID_FLIP_SET, "CFlipDlg", "CFlipDlg"},
        {ID_SWITCH_CHINESE, "QMessageBox", "QMessageBox"}, // no launcher to switch
    };
    for (bool loggedIn : {false, true}) {
        Stop();
        Start();
        CommandProbe probe(m_doc.get());
        for (const CommandCase& c : cases) {
            m_doc->Session().LogIn(loggedIn ? "admin" : "");
            m_doc->SetActiveView(g_pCCDView1);
            EXPECT_EQ(probe.Run(c.id), loggedIn ? c.loggedIn : c.loggedOut)
                << "command " << c.id << (loggedIn ? " logged in" : " logged out");
        }
    }
}

} // namespace
