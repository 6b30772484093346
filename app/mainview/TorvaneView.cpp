#include "TorvaneView.h"

#include "AlignmentFeed.h"
#include "AppUtil.h"
#include "BannerDlg.h"
#include "CCDViews.h"
#include "ClockText.h"
#include "DisplayCtrl.h"
#include "HealthText.h"
#include "SerialPortOpen.h"
#include "ServiceWatchdog.h"
#include "SetupFile.h"
#include "SignalMark.h"
#include "Skin.h"
#include "SlotFeeds.h"
#include "TimerTable.h"
#include "TorvaneDoc.h"
#include "ViewGlobals.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

CTorvaneView::CTorvaneView(CTorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc),
      m_pTimers(new CTimerTable([this](int id) { OnTimer(id); }, this)) {
    setObjectName("TorvaneView");
    auto* layout = new QHBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_pPictures[i] = new QLabel;
        m_pPictures[i]->setObjectName(QString("Picture%1").arg(1002 + i));
        m_pPictures[i]->setFixedSize(320, 210); // 213 x 129 dialog units
        m_pPictures[i]->setFrameShape(QFrame::Panel);
        layout->addWidget(m_pPictures[i]);
    }
    layout->addStretch();
}

CTorvaneView::~CTorvaneView() = default;

bool CTorvaneView::OnInitialUpdate() {
    const std::optional<QString> skin = LoadSkin(CAppUtil::LocateFile("eSkin.sdt"));
    if (!skin) {
        QMessageBox::critical(window(), QString(), tr("请检查皮肤界面文件."));
        emit CloseRequested();
        return false;
    }
    ApplySkin(*skin);

    if (m_feed.Start(this, [this] { TransferFrames(); })) {
        m_pTimers->SetTimer(kTimerFrames, FrameTickMs());
        m_pAlignment =
            std::make_unique<CAlignmentFeed>(m_pDoc->m_productSettings, m_pDoc->m_targets);
        m_pWatchdog = MakeServiceWatchdog(kCaptureServiceName,
                                          CAppUtil::GetAppFolder() + kCaptureServiceName);
    } else {
        std::printf("缓冲初始化错!\n");
        std::fflush(stdout);
    }
    if (!m_pDoc->m_users.ConnectDatabase()) // logins will fail; everything else runs
        QMessageBox::warning(window(), QString(), tr("无法连接到数据库!"));
    m_pTimers->SetTimer(kTimerClock, 1000);
    for (QLabel* picture : m_pPictures)
        picture->setAlignment(Qt::AlignCenter);
    m_pTimers->SetTimer(kTimerPattern, 1000);
    m_pTimers->SetTimer(kTimerStartUp, 100);
    return true;
}

void CTorvaneView::OnTimer(int id) {
    switch (id) {
    case kTimerFrames:
        m_pTimers->KillTimer(kTimerFrames);
        TransferFrames();
        CheckCameraHealth();
        m_pTimers->SetTimer(kTimerFrames, FrameTickMs());
        break;
    case kTimerClock:
        UpdateClock();
        break;
    case kTimerPattern:
        m_pTimers->KillTimer(kTimerPattern);
        m_pDoc->m_productSettings.LoadHeadPattern();
        break;
    case kTimerStartUp:
        m_pTimers->KillTimer(kTimerStartUp);
        DeferredStartUp();
        break;
    case kTimerCarrier:
        m_pTimers->KillTimer(kTimerCarrier);
        PollCarrier();
        m_pTimers->SetTimer(kTimerCarrier, 100);
        break;
    default:
        m_pTimers->KillTimer(id);
        break;
    }
}

void CTorvaneView::TransferFrames() {
    const DisplayMode mode = m_pDoc->Layout();
    bool taken[kFedSlots] = {};
    const SCaptureStatus* status = m_feed.Transfer(mode, m_pDoc->m_productSettings, taken);
    if (!m_pAlignment)
        return;
    for (int slot = 0; slot < kFedSlots; ++slot) {
        const SSlotFeed feed = SlotFeed(mode, slot);
        m_pAlignment->OnFrame(slot, feed.pView, feed.nCamera, taken[slot], status);
    }
}

void CTorvaneView::CheckCameraHealth() {
    if (m_bClosing)
        return; // the station has ended the service itself
    m_health.Poll();
    if (m_pWatchdog)
        m_pWatchdog->Poll();
    const DisplayMode mode = m_pDoc->Layout();
    // The fed views show their slot's health; the view no slot feeds never shows a mark.
    const std::pair<CCameraView*, int> views[] = {
        {SlotFeed(mode, 0).pView, 0}, {SlotFeed(mode, 1).pView, 1}, {UnfedView(mode), -1}};
    const std::int64_t now = m_health.Now();
    // The status bar changes at most twice a second.
    const bool rates = now - m_nRatesNs >= 500000000;
    QStringList text;
    for (const auto& [view, slot] : views) {
        if (!view)
            continue;
        const bool shown = slot >= 0 && view->m_bLive && view->isVisible();
        const char* name = view->ViewTraits().readoutName;
        CSignalMark::Show(view->viewport(), view->DisplayControl()->geometry(), name,
                          shown ? m_health.Health(slot) : ESlotHealth::kLive);
        if (shown && rates)
            text << CameraRateText(QString::fromLatin1(name), m_health.FramesPerSecond(slot),
                                   m_health.FrameAgeMs(slot));
    }
    if (rates) {
        m_nRatesNs = now;
        if (text.join("  ") != m_strRates) {
            m_strRates = text.join("  ");
            emit CameraRatesChanged(m_strRates);
        }
    }
}

void CTorvaneView::PollCarrier() {
    const bool high = m_pSerialLine && m_pSerialLine->IsCarrierHigh();
    switch (m_carrierTrigger.Poll(high)) {
    case CCarrierTrigger::Action::Show:
        if (g_pCCDView1)
            g_pCCDView1->ShowTargets(true);
        break;
    case CCarrierTrigger::Action::Hide:
        if (g_pCCDView1)
            g_pCCDView1->ShowTargets(false);
        break;
    case CCarrierTrigger::Action::None:
        break;
    }
}

void CTorvaneView::UpdateClock() {
    emit ClockChanged(FormatClockText(QDateTime::currentDateTime()));
}

void CTorvaneView::DeferredStartUp() {
    if (m_bClosing) // a close request came first: nothing more to show
        return;
    QWidget* frame = window();
    m_pDoc->m_targets.CreateNotice(frame);

    auto* banner = new CBannerDlg(frame);
    m_pBannerDlg = banner;
    banner->setGeometry(10, 100, banner->width(), banner->height() * 2);
    banner->show();

    emit FullScreenRequested();
    m_pDoc->m_targets.CreateTargets(g_pCCDView1, g_pCCDView2, g_pCCDView3);
    m_pDoc->ReadDisplayMode();
    m_pDoc->ApplyDisplayMode();
    m_pDoc->m_serialSettings.Read();
    bool serialFailed = false;
    m_pSerialLine = OpenSerialPort(m_pDoc->m_serialSettings, &serialFailed);
    if (serialFailed)
        QMessageBox::warning(frame, QString(), CannotOpenSerialPortText());
    m_pDoc->m_parallelPort.ReadSettings();
    m_pDoc->StartInspection();
    m_pTimers->SetTimer(kTimerCarrier, 200);

    if (const auto& refused = m_pDoc->m_productSettings.RefusedProductName()) {
        QMessageBox::warning(
            frame, QString(),
            tr("Product name \"%1\" leads outside the Prod folder; product \"%2\" is used.")
                .arg(QString::fromStdString(*refused),
                     QString::fromStdString(m_pDoc->m_productSettings.m_strName)));
    }
}

void CTorvaneView::contextMenuEvent(QContextMenuEvent* event) {
    // The picture areas' menu: its commands have no handler, so they stay disabled.
    for (QLabel* picture : m_pPictures) {
        if (picture->geometry().contains(event->pos())) {
            QMenu menu(this);
            for (const QString& text : {tr("Next"), tr("Previous"), tr("First"), tr("Last")})
                menu.addAction(text)->setEnabled(false);
            menu.exec(event->globalPos());
            return;
        }
    }
}
