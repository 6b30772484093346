// The target windows: the lock and clear road from the views to the pictures over them, the
// opacity and its dialog, the commands and layouts that hide them, and the serial trigger.
#include "CarrierLine.h"
#include "StationFixture.h"

#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "ProfileFile.h"
#include "TargetAlphaDlg.h"
#include "TargetPicture.h"
#include "TargetWnd.h"
#include "TimerTable.h"
#include "imaging/Imaging.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

// Answers every modal box that opens while it lives and keeps their texts.
class CMessageBoxCatcher {
public:
    CMessageBoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                box->close();
            }
        });
        m_timer.start(10);
    }
    QStringList m_texts;

private:
    QTimer m_timer;
};

class TargetTest : public StationTest {
protected:
    void StartWithTargets(const std::string& setup = "") {
        Setup("[Capture]\nSource=simulated\n" + setup);
        Start(false);
        // The deferred start-up now, and only once.
        m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
        m_frame->MainView()->DeferredStartUp();
        ASSERT_TRUE(m_doc->Targets().m_pTarget1 && m_doc->Targets().m_pTarget2 &&
                    m_doc->Targets().m_pTarget3);
    }
    static void Paint(CCameraView* view, unsigned rgb) {
        ASSERT_TRUE(img::Clear(static_cast<img::Id>(view->Imlux().m_lImage), rgb));
    }
    // A double-click lock or clear, to its end.
    void Toggle() {
        m_frame->m_pView1->StartToggleTargets();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->m_pView1->IsToggleRunning(); }));
    }
    std::string Transient(const char* name) const {
        return m_doc->Targets().m_strTempFolder + name;
    }
    static QRgb Centre(const QImage& picture) {
        return picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF;
    }
};

struct LockCase {
    int layout;
    std::vector<const char*> saved, notSaved;
    int secondTarget; // 2 or 3: the target over the second camera's view
};

class TargetLockTest : public TargetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(TargetLockTest, LockSavesThePicturesAndLaysThemOverTheViews) {
    const LockCase& c = GetParam();
    StartWithTargets();
    m_doc->OnCommand(c.layout);
    CCameraView* second =
        c.secondTarget == 3 ? static_cast<CCameraView*>(m_frame->m_pView3) : m_frame->m_pView2;
    CTargetWnd* secondTarget =
        c.secondTarget == 3 ? m_doc->Targets().m_pTarget3 : m_doc->Targets().m_pTarget2;
    Paint(m_frame->m_pView1, 0x102030);
    Paint(second, 0x405060);
    Toggle();
    EXPECT_TRUE(m_doc->Targets().m_bTargetsShown);
    for (const char* name : c.saved)
        EXPECT_TRUE(std::filesystem::exists(Transient(name))) << name;
    for (const char* name : c.notSaved)
        EXPECT_FALSE(std::filesystem::exists(Transient(name))) << name;
    for (auto [target, view, rgb] :
         {std::tuple{m_doc->Targets().m_pTarget1.data(),
                     static_cast<CCameraView*>(m_frame->m_pView1), 0x102030u},
          std::tuple{secondTarget, second, 0x405060u}}) {
        EXPECT_TRUE(target->isVisible()) << target->Number();
        EXPECT_EQ(Centre(target->Picture()), rgb) << target->Number();
        EXPECT_EQ(target->Picture().size(), view->ShownSize());
        // Exactly over the view's display control.
        QWidget* control = view->DisplayControl();
        EXPECT_EQ(QRect(target->mapToGlobal(QPoint(0, 0)), target->size()),
                  QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }
    Toggle();
    EXPECT_FALSE(m_doc->Targets().m_bTargetsShown);
    for (CTargetWnd* target :
         {m_doc->Targets().m_pTarget1, m_doc->Targets().m_pTarget2, m_doc->Targets().m_pTarget3})
        EXPECT_TRUE(target->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TargetLockTest,
    ::testing::Values(LockCase{ID_LAYOUT_LEFT_RIGHT, {"CCD1.BMP", "CCD2.BMP"}, {"CCD3.BMP"}, 2},
                      LockCase{ID_LAYOUT_UP_DOWN, {"CCD1.BMP", "CCD3.BMP"}, {"CCD2.BMP"}, 3}),
    [](const auto& info) { return std::to_string(info.param.layout); });

TEST_F(TargetTest, ThePictureIsBlendedOverTheLivePictureAtItsOpacity) {
    StartWithTargets("[CurrentProduct]\nTransparentVal1=150\n");
    m_frame->show();
    Paint(m_frame->m_pView1, 0xC80000); // the part when the target was locked
    Toggle();
    Paint(m_frame->m_pView1, 0x0000C8); // the live picture since
    const QImage shot = m_frame->m_pView1->grab().toImage();
    const QWidget* control = m_frame->m_pView1->DisplayControl();
    const QColor pixel = shot.pixelColor(control->geometry().center());
    EXPECT_NEAR(pixel.red(), 200 * 150 / 255, 3);
    EXPECT_NEAR(pixel.blue(), 200 * 105 / 255, 3);
    EXPECT_EQ(pixel.green(), 0);
}

TEST_F(TargetTest, PictureSizeFollowsTheViewsMagnification) {
    StartWithTargets();
    const std::pair<int, QSize> cases[] = {{-2, {320, 240}}, {2, {1280, 960}}, {1, {640, 480}}};
    for (const auto& [factor, size] : cases) {
        CCDView1* view = m_frame->m_pView1;
        view->m_nMagnify = factor - 1;
        view->StepMagnify(true);
        ASSERT_EQ(view->m_nMagnify, factor);
        Toggle(); // lock
        EXPECT_EQ(m_doc->Targets().m_pTarget1->Picture().size(), size) << factor;
        Toggle(); // clear
    }
}

TEST_F(TargetTest, OpacityPreviewWithoutSaveKeepsTheStoredValue) {
    StartWithTargets();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    EXPECT_EQ(target->m_nAlpha, 200); // a fresh installation
    {
        CTargetAlphaDlg dialog(target);
        EXPECT_EQ(dialog.Slider()->value(), 200);
        EXPECT_EQ(dialog.Edit()->text(), "200");
        dialog.Slider()->setSliderDown(true); // the operator drags the thumb
        dialog.Slider()->setValue(90);
        EXPECT_EQ(dialog.Edit()->text(), "90");
        EXPECT_EQ(target->ShownAlpha(), 90);
        dialog.reject();
    }
    EXPECT_EQ(target->m_nAlpha, 200);
    EXPECT_EQ(
        ReadProfileString(m_app / "Data/setup.ini", "CurrentProduct", "TransparentVal1", "<none>"),
        "<none>");
    // The next lock shows the stored opacity again.
    Toggle();
    EXPECT_EQ(target->ShownAlpha(), 200);
}

// The box always shows what "Save" stores: a typed value moves the slider, keys on the slider
// show in the box, and a value outside 1..255 gives way to the slider's.
TEST_F(TargetTest, TheOpacityBoxShowsWhatSaveStores) {
    StartWithTargets();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    CTargetAlphaDlg dialog(target);
    auto press = [](QWidget* widget, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
    };
    dialog.Edit()->setText("120");
    press(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog.Slider()->value(), 120);
    EXPECT_EQ(target->ShownAlpha(), 120);
    dialog.Edit()->setText("300");
    press(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog.Edit()->text(), "120");
    press(dialog.Slider(), Qt::Key_End);
    EXPECT_EQ(dialog.Edit()->text(), "255");
    dialog.Edit()->setText("48"); // typed, not yet entered
    dialog.OnSave();
    EXPECT_EQ(target->m_nAlpha, 48);
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "CurrentProduct", "TransparentVal1", ""),
              "48");
}

TEST_F(TargetTest, TargetsTwoAndThreeShareTheirStoredOpacity) {
    StartWithTargets();
    {
        CTargetAlphaDlg dialog(m_doc->Targets().m_pTarget2);
        dialog.Slider()->setValue(120);
        dialog.OnSave();
    }
    const std::string setup = m_app / "Data/setup.ini";
    EXPECT_EQ(ReadProfileString(setup, "CurrentProduct", "TransparentVal2", ""), "120");
    EXPECT_EQ(ReadProfileString(setup, "CurrentProduct", "TransparentVal1", "<none>"), "<none>");
    CTargetWnd third(3, m_frame->m_pView3);
    EXPECT_EQ(third.m_nAlpha, 120);
    CTargetWnd first(1, m_frame->m_pView1);
    EXPECT_EQ(first.m_nAlpha, 200);
}

TEST_F(TargetTest, StoredOpacityOutsideItsRangeIsClamped) {
    StartWithTargets("[CurrentProduct]\nTransparentVal1=0\nTransparentVal2=9999\n");
    EXPECT_EQ(m_doc->Targets().m_pTarget1->m_nAlpha, 1);
    EXPECT_EQ(m_doc->Targets().m_pTarget2->m_nAlpha, 255);
}

TEST_F(TargetTest, LockWithoutAUsablePrivateFolderSaysSoAndChangesNothing) {
    StartWithTargets();
    CTempFolder shared;
    chmod(shared.Path().c_str(), 0777);
    for (const std::string& folder : {std::string(), shared.Path() + "/", m_app / "missing/"}) {
        m_doc->Targets().m_strTempFolder = folder;
        CMessageBoxCatcher boxes;
        m_frame->m_pView1->StartToggleTargets();
        ProcessEventsUntil([&] { return !boxes.m_texts.isEmpty(); });
        EXPECT_EQ(boxes.m_texts.size(), 1) << folder;
        EXPECT_FALSE(m_doc->Targets().m_bTargetsShown) << folder;
        EXPECT_FALSE(m_frame->m_pView1->IsToggleRunning());
        EXPECT_FALSE(m_doc->Targets().m_pTarget1->isVisible());
        EXPECT_FALSE(std::filesystem::exists(folder + "CCD1.BMP")) << folder;
    }
    EXPECT_TRUE(std::filesystem::is_empty(shared.Path()));
}

TEST_F(TargetTest, UnreadablePicturesLeaveTheTargetEmpty) {
    StartWithTargets();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    const QRect rect(m_frame->m_pView1->DisplayControl()->mapToGlobal(QPoint(0, 0)),
                     QSize(640, 480));
    // A picture of another size, a file cut short, and no file at all.
    const img::Id small = img::NewBuffer(img::kDefault, 3, 320, 240, 8, img::kAttrImage);
    ASSERT_TRUE(img::SaveFile(small, Transient("CCD1.BMP"), img::kFileBmp));
    img::Release(small);
    target->LoadTarget(rect, m_doc->Targets().m_strTempFolder);
    EXPECT_TRUE(target->Picture().isNull());
    EXPECT_TRUE(target->isVisible());
    std::filesystem::resize_file(Transient("CCD1.BMP"), 100);
    target->LoadTarget(rect, m_doc->Targets().m_strTempFolder);
    EXPECT_TRUE(target->Picture().isNull());
    std::filesystem::remove(Transient("CCD1.BMP"));
    target->LoadTarget(rect, m_doc->Targets().m_strTempFolder);
    EXPECT_TRUE(target->Picture().isNull());
}

// Targets 2 and 3 start with "CCD2.bmp" of the application folder at the file's own size.
TEST_F(TargetTest, TheStartPictureLoadsAtItsOwnSize) {
    for (const QSize size : {QSize(640, 480), QSize(320, 240), QSize(1000, 700)}) {
        const img::Id picture =
            img::NewBuffer(img::kDefault, 3, size.width(), size.height(), 8, img::kAttrImage);
        ASSERT_TRUE(img::Clear(picture, 0x3060C0));
        ASSERT_TRUE(img::SaveFile(picture, m_app / "CCD2.bmp", img::kFileBmp));
        img::Release(picture);
        Stop();
        StartWithTargets();
        for (CTargetWnd* target : {m_doc->Targets().m_pTarget2, m_doc->Targets().m_pTarget3}) {
            // Shown at the view's magnification of the moment it was made: the file's shape.
            const QSize shown = target->Picture().size();
            ASSERT_FALSE(shown.isEmpty()) << target->Number() << " from " << size.width();
            EXPECT_EQ(shown.width() * size.height(), shown.height() * size.width());
            EXPECT_EQ(Centre(target->Picture()), 0x3060C0u);
        }
        EXPECT_TRUE(m_doc->Targets().m_pTarget1->Picture().isNull());
    }
    // A file cut short after its header gives no picture.
    std::filesystem::resize_file(m_app / "CCD2.bmp", 60);
    Stop();
    StartWithTargets();
    EXPECT_TRUE(m_doc->Targets().m_pTarget2->Picture().isNull());
}

TEST_F(TargetTest, CommandsLayoutsAndRightDoubleClickHideTheTargets) {
    StartWithTargets();
    Toggle();
    ASSERT_TRUE(m_doc->Targets().m_pTarget1->isVisible() &&
                m_doc->Targets().m_pTarget2->isVisible());
    // "Hide Target" / "Show Target" act on the active view's target; nothing for CCD3.
    m_doc->SetActiveView(m_frame->m_pView2);
    m_doc->OnCommand(ID_HIDE_TARGET);
    EXPECT_FALSE(m_doc->Targets().m_pTarget2->isVisible());
    EXPECT_TRUE(m_doc->Targets().m_pTarget1->isVisible());
    m_doc->OnCommand(ID_SHOW_TARGET);
    EXPECT_TRUE(m_doc->Targets().m_pTarget2->isVisible());
    m_doc->SetActiveView(m_frame->m_pView3);
    m_doc->OnCommand(ID_HIDE_TARGET);
    EXPECT_FALSE(
        m_doc->Targets().m_pTarget3->isHidden()); // its view is not on the screen in this layout
    // A right double-click in CCD1 hides target 1.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame->m_pView1->DisplayControl(), &click);
    EXPECT_FALSE(m_doc->Targets().m_pTarget1->isVisible());
    // Every layout hides all three.
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    for (CTargetWnd* target :
         {m_doc->Targets().m_pTarget1, m_doc->Targets().m_pTarget2, m_doc->Targets().m_pTarget3})
        EXPECT_TRUE(target->isHidden()) << target->Number();
}

TEST_F(TargetTest, TheTargetsMenuHidesItsWindowAndMouseInputReachesTheView) {
    StartWithTargets();
    Toggle();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    auto* picture = target->findChild<CTargetPicture*>("Picture1000");
    ASSERT_NE(picture, nullptr);
    // The menu: the opacity dialog, a separator, and the entry that hides this target only.
    QMenu menu;
    picture->BuildMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Target - Covering- layer transparency adjustment");
    EXPECT_EQ(menu.actions()[2]->text(), "Hide Target / Swicth Menu");
    menu.actions()[2]->trigger();
    EXPECT_TRUE(target->isHidden());
    EXPECT_FALSE(m_doc->Targets().m_pTarget2->isHidden());
    target->show();
    // A left double-click on the shown target clears the targets, as one on the view does.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                      picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &click);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->m_pView1->IsToggleRunning(); }));
    EXPECT_FALSE(m_doc->Targets().m_bTargetsShown);
    EXPECT_FALSE(target->isVisible());
}

// Two left clicks on a shown target as the window system delivers them there (press, release,
// press, release: the second press does not become a double-click event on the target) clear
// the targets as a double-click on the view does; two clicks further apart than the
// platform's double-click interval do not.
TEST_F(TargetTest, TwoQuickClicksOnTheShownTargetClearTheTargets) {
    StartWithTargets();
    Toggle();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    auto* picture = target->findChild<CTargetPicture*>("Picture1000");
    ASSERT_TRUE(target->isVisible() && picture);
    auto click = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, QPointF(40, 40), picture->mapToGlobal(QPointF(40, 40)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(picture, &event);
        }
    };
    click();
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    click(); // too late for a double-click
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->m_pView1->IsToggleRunning(); }));
    EXPECT_TRUE(m_doc->Targets().m_bTargetsShown);
    click(); // quick after the one before
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->m_pView1->IsToggleRunning(); }));
    EXPECT_FALSE(m_doc->Targets().m_bTargetsShown);
    EXPECT_FALSE(target->isVisible());
}

// The texts of the pop-up menu that a right press on `widget` opens (closed again at once).
QStringList MenuOnRightPress(QWidget* widget) {
    QStringList texts;
    QTimer::singleShot(50, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? "-" : action->text());
            menu->close();
        }
    });
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    return texts;
}

// A locked target over the whole pane in "只显示左侧" still reaches the layouts: its menu holds
// its own two entries, a separator, then the camera pop-up.
TEST_F(TargetTest, ALockedTargetsMenuAlsoOffersTheCameraMenu) {
    StartWithTargets();
    m_doc->OnCommand(ID_LAYOUT_ONLY_LEFT);
    Toggle();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    ASSERT_TRUE(target->isVisible());
    const QStringList texts = MenuOnRightPress(target->findChild<CTargetPicture*>());
    ASSERT_GE(texts.size(), 8) << texts.join("|").toStdString();
    EXPECT_EQ(texts[0], "Target - Covering- layer transparency adjustment");
    EXPECT_EQ(texts[2], "Hide Target / Swicth Menu");
    EXPECT_EQ(texts[3], "-");
    EXPECT_EQ(texts[4], "Left - Right View");
    EXPECT_TRUE(texts.contains("Only - Right View"));
}

// Shift+F10 and the Menu key on a view open its camera pop-up.
TEST_F(TargetTest, ShiftF10AndTheMenuKeyOpenTheCameraMenu) {
    StartWithTargets();
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        QStringList texts;
        QTimer::singleShot(50, [&texts] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    texts << action->text();
                menu->close();
            }
        });
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_frame->m_pView2, &press);
        ASSERT_FALSE(texts.isEmpty()) << key;
        EXPECT_EQ(texts[0], "Left - Right View");
        EXPECT_EQ(m_doc->ActiveView(), static_cast<CCameraView*>(m_frame->m_pView2));
    }
}

// "Show Target" with nothing locked shows nothing, and a target without a picture passes the
// right button to its view, whose camera menu opens.
TEST_F(TargetTest, ATargetWithoutAPictureNeitherShowsNorTakesTheClicks) {
    StartWithTargets();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    m_doc->SetActiveView(m_frame->m_pView1);
    m_doc->OnCommand(ID_SHOW_TARGET);
    EXPECT_TRUE(target->isHidden());
    target->show(); // as a stale layer would be
    const QStringList texts = MenuOnRightPress(target->findChild<CTargetPicture*>());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0], "Left - Right View");
    EXPECT_FALSE(texts.contains("Hide Target / Swicth Menu"));
}

TEST_F(TargetTest, CarrierDetectOnTheSimulatedLineLocksAndClearsTheTargets) {
    const std::string line = m_runtime.Path() + "/carrier";
    StartWithTargets("[RS232COM]\nDevice=sim:" + line + "\n");
    ASSERT_NE(m_doc->Core().CarrierLine().Line(), nullptr);
    WriteFileText(line, "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_doc->Targets().m_pTarget1->isVisible(); }));
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return !m_doc->Targets().m_pTarget1->Picture().isNull(); }));
    EXPECT_TRUE(std::filesystem::exists(Transient("CCD1.BMP")));
    std::filesystem::remove(line);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_doc->Targets().m_pTarget1->isVisible(); }));
}

TEST_F(TargetTest, APortThatCannotBeOpenedIsReportedAndTheStartGoesOn) {
    CMessageBoxCatcher boxes;
    StartWithTargets("[RS232COM]\nDevice=/dev/null-no-such-port\n");
    // The station's text, then the device, why and what follows.
    EXPECT_EQ(boxes.m_texts, QStringList{"cannot open serial port\n/dev/null-no-such-port: not "
                                         "found — the targets will not lock from the contact"});
    EXPECT_EQ(m_doc->Core().CarrierLine().Line(), nullptr);
    EXPECT_TRUE(m_doc->Core().CarrierLine().IsPolling());
}

} // namespace
