// The status strip of a full-screen station: where it lies in each layout and what it says.
#include "CarrierLine.h"
#include "StationFixture.h"

#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "IoSimProcess.h"
#include "StatusStrip.h"
#include "TimerTable.h"

#include <QLabel>

#include <functional>
#include <QLayout>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

QRect ScreenRect(QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// In every layout the strip lies along the screen's bottom edge, on screen, and no shown
// camera picture lies beneath it.
TEST_F(StationTest, StatusStripIsOnScreenBelowThePicturesInEveryLayout) {
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    ASSERT_NE(strip, nullptr);
    for (int command :
         {ID_LAYOUT_LEFT_RIGHT, ID_LAYOUT_ONLY_LEFT, ID_LAYOUT_ONLY_RIGHT, ID_LAYOUT_UP_DOWN}) {
        m_doc->OnCommand(command);
        QApplication::processEvents();
        EXPECT_TRUE(strip->isVisible()) << command;
        EXPECT_EQ(ScreenRect(strip),
                  QRect(0, 768 - CStatusStrip::kHeight, 1024, CStatusStrip::kHeight))
            << command;
        for (CCameraView* view : std::initializer_list<CCameraView*>{
                 m_frame->m_pView1, m_frame->m_pView2, m_frame->m_pView3}) {
            if (view->isVisible()) {
                EXPECT_FALSE(ScreenRect(view->viewport()).intersects(ScreenRect(strip)))
                    << command << " " << view->objectName().toStdString();
            }
        }
    }
}

TEST_F(StationTest, StatusStripSaysWhoIsLoggedInTargetsTriggerReadoutAndClock) {
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    m_frame->UpdateStatusStrip();
    EXPECT_EQ(strip->OperatorText(), "No operator logged in");
    EXPECT_EQ(strip->TargetsText(), "Targets not locked");

    // The test plays the login dialog's part.
    m_doc->Session().LogIn("admin");
    m_doc->Targets().ToggleShown();
    m_frame->UpdateStatusStrip(); // as when the event loop next goes idle
    EXPECT_EQ(strip->OperatorText(), "Operator: admin");
    EXPECT_EQ(strip->TargetsText(), "Targets locked");
    m_doc->Session().LogOut();
    m_doc->Targets().ToggleShown();
    m_frame->UpdateStatusStrip(); // as when the event loop next goes idle
    EXPECT_EQ(strip->OperatorText(), "No operator logged in");
    EXPECT_EQ(strip->TargetsText(), "Targets not locked");

    // No serial line: the trigger reads low.
    m_doc->Core().CarrierLine().Poll();
    EXPECT_EQ(strip->TriggerText(), "Trigger line: low");

    // The pixel under the mouse, as the status bar's pane gets it.
    CCameraView* view = m_frame->m_pView1;
    const QPoint centre = view->DisplayControl()->geometry().center();
    const QString readout = view->ReadoutText(centre);
    ASSERT_FALSE(readout.isEmpty());
    QMouseEvent move(QEvent::MouseMove, centre, view->viewport()->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(strip->ReadoutText(), readout);

    m_frame->MainView()->UpdateClock();
    // The date and time without the status bar's label, which the strip has no room for.
    EXPECT_TRUE(QRegularExpression("^20\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(strip->ClockText())
                    .hasMatch())
        << strip->ClockText().toStdString();
}

// On a 1024-pixel screen with every part of the strip filled, the operator and the clock keep
// their whole texts; the note of simulated devices gives way, to its short form, never cut
// off, with the whole text as its tooltip.
TEST_F(StationTest, StatusStripKeepsOperatorAndClockWholeAndShortensTheSimulatedNote) {
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    strip->SetOperator("administrator");
    strip->SetCameras("CCD1 live 29.9 fps  CCD2 live 29.9 fps");
    strip->SetReadout("CCD1(639,479) = 255");
    m_frame->MainView()->UpdateClock();
    const QString full = "Simulated: output card, parallel port";
    strip->SetSimulated(full, "SIMULATED");
    strip->layout()->activate();
    QApplication::processEvents();
    for (const char* name : {"StripOperator", "StripClock", "StripCameras"}) {
        auto* label = strip->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
        EXPECT_TRUE(strip->rect().contains(label->geometry())) << name;
    }
    auto* note = strip->findChild<QLabel*>("StripSimulated");
    ASSERT_NE(note, nullptr);
    const QString shown = strip->SimulatedShownText();
    EXPECT_TRUE(shown == full || shown == "SIMULATED") << shown.toStdString();
    EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(shown));
    EXPECT_EQ(note->toolTip(), full);
    EXPECT_EQ(strip->SimulatedText(), full);

    // Where even the short form has no room, it is elided, not clipped.
    strip->SetReadout("CCD1(639,479) = 255, a long read-out that takes the room");
    strip->layout()->activate();
    QApplication::processEvents();
    const QString squeezed = strip->SimulatedShownText();
    EXPECT_TRUE(squeezed.isEmpty() || squeezed.endsWith(QChar(0x2026)) || squeezed == "SIMULATED")
        << squeezed.toStdString();
    EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(squeezed));
    auto* clock = strip->findChild<QLabel*>("StripClock");
    EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()));
}

// The strip says whether parts are judged and what triggers them, lists simulated cameras
// with the other simulated devices, and shows the remote I/O module's link: connected, then
// lost since the time it went when the module is killed.
TEST_F(StationTest, StatusStripSaysInspectionTriggerSimulatedCamerasAndTheIoLink) {
    Start();
    CStatusStrip* strip = m_frame->StatusStrip();
    m_frame->UpdateStatusStrip();
    EXPECT_EQ(strip->InspectionText(), "Inspect: off");
    EXPECT_EQ(strip->IoLinkText(), "");
    EXPECT_FALSE(strip->SimulatedText().contains("cameras"))
        << strip->SimulatedText().toStdString();
    Stop();

    CIoSimProcess module;
    ASSERT_TRUE(module.Start());
    Setup("[Capture]\nSource=simulated\n[Inspect]\nEnabled=1\nTrigger=modbus-input:2\n"
          "[OutputCard]\nDevice=modbus:127.0.0.1:" +
          std::to_string(module.Port()) + "\n[Modbus]\nRetryMs=100\n");
    Start();
    m_doc->StartInspection(); // as the deferred start-up does
    strip = m_frame->StatusStrip();
    auto stripSays = [&](const QString& pattern) {
        const QRegularExpression expected(pattern);
        for (int i = 0; i < 2000; ++i) {
            QApplication::processEvents();
            m_frame->UpdateStatusStrip();
            if (expected.match(strip->IoLinkText()).hasMatch())
                return true;
            QThread::msleep(2);
        }
        return false;
    };
    EXPECT_TRUE(stripSays("^I/O link: connected$")) << strip->IoLinkText().toStdString();
    EXPECT_EQ(strip->InspectionText(), "Inspect: modbus-input:2");
    EXPECT_TRUE(strip->SimulatedText().startsWith("Simulated: cameras"))
        << strip->SimulatedText().toStdString();
    module.Kill9();
    EXPECT_TRUE(stripSays("^I/O link: lost since \\d\\d:\\d\\d:\\d\\d$"))
        << strip->IoLinkText().toStdString();
}

} // namespace

namespace {
// The inspection pane and a link pane (the remote I/O module's, the PLC's) show their whole
// texts where the strip has room and give way to their short forms (never below) before the
// cameras' states are cut.
TEST_F(StationTest, StatusStripInspectionAndIoLinkPanesGiveWayToTheirShortForms) {
    struct SLinkPane {
        const char* name;
        std::function<void(CStatusStrip*)> lose;
        std::function<QString(CStatusStrip*)> whole;
        const char* longText;
        const char* shortText;
    };
    const SLinkPane panes[] = {
        {"StripIoLink", [](CStatusStrip* s) { s->SetIoLink(EIoLinkPane::kLost, 0); },
         [](CStatusStrip* s) { return s->IoLinkText(); }, "I/O link: lost since ", "I/O lost "},
        {"StripPlcLink", [](CStatusStrip* s) { s->SetPlcLink(EPlcLinkPane::kLost, 0); },
         [](CStatusStrip* s) { return s->PlcLinkText(); }, "PLC link: lost since ", "PLC lost"},
    };
    for (const SLinkPane& pane : panes) {
        SCOPED_TRACE(pane.name);
        Start();
        CStatusStrip* strip = m_frame->StatusStrip();
        strip->SetOperator("admin");
        strip->SetCameras("CCD1 live 29.9 fps");
        strip->SetInspection(true, "modbus-input:0");
        pane.lose(strip);
        strip->SetSimulated(QString());
        strip->layout()->activate();
        QApplication::processEvents();
        auto* inspection = strip->findChild<QLabel*>("StripInspection");
        auto* link = strip->findChild<QLabel*>(pane.name);
        ASSERT_TRUE(inspection && link);
        EXPECT_EQ(inspection->text(), "Inspect: modbus-input:0") << inspection->width();
        EXPECT_TRUE(link->text().startsWith(pane.longText)) << link->text().toStdString();

        strip->SetCameras("CCD1 live 29.9 fps  CCD2 live 29.9 fps  CCD3 live 29.9 fps");
        strip->SetReadout("CCD1(639,479) = 255");
        strip->layout()->activate();
        QApplication::processEvents();
        auto* cameras = strip->findChild<QLabel*>("StripCameras");
        EXPECT_GE(cameras->width(), cameras->fontMetrics().horizontalAdvance(cameras->text()));
        EXPECT_EQ(inspection->text(), "modbus-input:0");
        EXPECT_TRUE(link->text().startsWith(pane.shortText)) << link->text().toStdString();
        EXPECT_EQ(pane.whole(strip).left(21), pane.longText);
        Stop();
    }
}
} // namespace
