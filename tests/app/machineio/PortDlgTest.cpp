/*
 * Drives the port dialog through its real widgets, with a recording card in place of hardware. A
 * click travels from a check box into the output word of the COutputCard, while an input word set
 * on the fake device reaches the boxes only as events are delivered. Tests that wait for such a
 * change therefore pump events up to a limit, and the closing test uses the same pump to let a
 * window's deletion happen.
 */
#include "PortDlg.h"
#include "MessagePump.h"
#include "OutputCard.h"
#include "RecordingCard.h"
#include "SimOutputCard.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Never destroyed: widgets may still be queued for deletion when the process exits.
QApplication& App() {
    // QApplication keeps references to argc and argv, so they must live as long as the application
    // does; hence static storage.
    static int argc = 1;
    static char name[] = "app_machineio_widgets_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Delivers events until done() holds; false after 10 s.
bool PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        // A deferred delete is normally carried out by a running event loop, and a test body has
        // none. Without this explicit delivery a closed dialog could stay alive until the
        // time-out.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WaitWithPump(1);
    }
    return true;
}

class PortDlgTest : public ::testing::Test {
protected:
    // Qt aborts when a widget is constructed without a QApplication, so it has to exist before a
    // test body builds its dialog.
    void SetUp() override { App(); }
    // Owned by m_card through the unique_ptr below; this plain pointer only lets tests steer the
    // fake. It must stay declared before m_card, because members are initialised in declaration
    // order.
    CRecordingCard* m_device = new CRecordingCard;
    COutputCard m_card{std::unique_ptr<COutputCardDevice>(m_device)};
};

} // namespace

TEST_F(PortDlgTest, SimulatedCardIsMarkedAndARealOneIsNot) {
    COutputCard simulated(std::make_unique<CSimOutputCard>());
    for (COutputCard* card : {&simulated, &m_card}) {
        CPortDlg dlg(card, nullptr);
        dlg.show();
        auto* mark = dlg.findChild<QLabel*>("SimulatedCard");
        ASSERT_NE(mark, nullptr);
        // isVisible() is true only once the parent window is shown too, which is why show() comes
        // first.
        EXPECT_EQ(mark->isVisible(), card == &simulated);
        EXPECT_TRUE(mark->text().startsWith("SIMULATED"));
    }
}

TEST_F(PortDlgTest, ShowsSixteenInputsAndSixteenLabelledOutputs) {
    CPortDlg dlg(&m_card, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QString("Port Settings"));
    EXPECT_FALSE(dlg.isModal());
    const char* outputs[16] = {"00#- 1#CCD OK",
                               "01#- 1#CCD NG",
                               "02#- 2#CCD OK",
                               "03#- 2#CCD NG",
                               "04#- 3#CCD OK",
                               "05#- 3#CCD NG",
                               "06#- Measured OK",
                               "07#- Measured NG",
                               "08#",
                               "09#",
                               "10#",
                               "11#",
                               "12#",
                               "13#",
                               "14#",
                               "15#"};
    const char* inputs[16] = {"00# ", "01#", "02#", "03#", "04#", "05#", "06#", "07#",
                              "08#",  "09#", "10#", "11#", "12#", "13#", "14#", "15#"};
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(dlg.InputBox(n)->text(), QString::fromUtf8(inputs[n])) << n;
        EXPECT_EQ(dlg.OutputBox(n)->text(), QString::fromUtf8(outputs[n])) << n;
    }
    EXPECT_EQ(dlg.findChildren<QCheckBox*>().size(), 32);
}

TEST_F(PortDlgTest, ClickingAnOutputBoxSwitchesThatLine) {
    CPortDlg dlg(&m_card, nullptr);
    dlg.show();
    dlg.OutputBox(3)->click();
    // Line n is bit n: box 3 gives 0x0008, and box 5 adds 0x0020 to make 0x0028.
    EXPECT_EQ(m_card.OutputWord(), 0x0008u);
    dlg.OutputBox(5)->click();
    EXPECT_EQ(m_card.OutputWord(), 0x0028u);
    // A failed write is not shown: the box keeps the operator's state.
    m_device->m_nWriteStatus = kCardFailure;
    // The second click on box 3 clears its bit, 0x0028 to 0x0020, and the word changes although
    // the device reports a failure.
    dlg.OutputBox(3)->click();
    EXPECT_FALSE(dlg.OutputBox(3)->isChecked());
    EXPECT_EQ(m_card.OutputWord(), 0x0020u);
}

TEST_F(PortDlgTest, RefreshShowsTheCardsInputs) {
    CPortDlg dlg(&m_card, nullptr);
    dlg.show();
    m_device->m_inputs = 0x0006; // lines 1 and 2
    // Only box 2 is waited for; boxes 0 and 1 are read straight after, so they must be up to date
    // by the time it changes.
    ASSERT_TRUE(PumpUntil([&] { return dlg.InputBox(2)->isChecked(); }));
    EXPECT_TRUE(dlg.InputBox(1)->isChecked());
    EXPECT_FALSE(dlg.InputBox(0)->isChecked());
    m_device->m_inputs = 0x0000;
    ASSERT_TRUE(PumpUntil([&] { return !dlg.InputBox(2)->isChecked(); }));
    EXPECT_FALSE(dlg.InputBox(1)->isChecked());
}

TEST_F(PortDlgTest, EveryWayOfClosingDestroysTheWindow) {
    const struct {
        const char* how;
        std::function<void(CPortDlg*)> close;
    } cases[] = {
        {"leave button",
         [](CPortDlg* dlg) {
             // If no button carries this text nothing is clicked, and the case fails by time-out
             // under its own name.
             for (QPushButton* button : dlg->findChildren<QPushButton*>())
                 if (button->text() == QString("Exit"))
                     button->click();
         }},
        {"close box", [](CPortDlg* dlg) { dlg->close(); }},
        {"escape",
         [](CPortDlg* dlg) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(dlg, &escape);
         }},
    };
    for (const auto& c : cases) {
        // The QPointer turns null when the dialog is destroyed, so the delete at the end of the
        // loop only touches a window that failed to go away.
        QPointer<CPortDlg> dlg = new CPortDlg(&m_card, nullptr);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        bool destroyed = false;
        QObject::connect(dlg, &QObject::destroyed, [&] { destroyed = true; });
        dlg->show();
        c.close(dlg);
        EXPECT_TRUE(PumpUntil([&] { return destroyed; })) << c.how;
        if (dlg)
            delete dlg.data();
    }
}
