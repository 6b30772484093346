/*
 * Runs the station's main view from numbered timers: one moves frames and checks camera health,
 * one drives the clock, and two fire once for the head pattern and the late part of the start.
 * OnInitialUpdate must come first, as it applies the skin, starts the frame feed and arms the
 * timers. Frames also arrive through the feed's callback, which calls TransferFrames directly. The
 * layout and the visible alignment badges together decide where the banner may lie, and health
 * results leave as marks over the views and as signals with text.
 */
#include "TorvaneView.h"

#include "AlignmentFeed.h"
#include "AppUtil.h"
#include "BannerDlg.h"
#include "BannerPlace.h"
#include "CCDViews.h"
#include "ClockText.h"
#include "Diagnostics.h"
#include "DisplayCtrl.h"
#include "HeadPattern.h"
#include "HealthText.h"
#include "OperatorMessage.h"
#include "SerialPortOpen.h"
#include "SetupFile.h"
#include "SignalMark.h"
#include "Skin.h"
#include "SlotFeeds.h"
#include "TargetWnd.h"
#include "TimerTable.h"
#include "TorvaneDoc.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

CTorvaneView::CTorvaneView(CTorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc),
      m_pTimers(new CTimerTable([this](int id) { OnTimer(id); }, this)) {
    setObjectName("TorvaneView");
    auto* layout = new QHBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        // Made without a parent: adding the label to the layout below hands it to this view, which
        // then deletes it.
        m_pPictures[i] = new QLabel;
        m_pPictures[i]->setObjectName(QString("Picture%1").arg(1002 + i));
        m_pPictures[i]->setFixedSize(320, 210); // 213 x 129 dialog units
        m_pPictures[i]->setFrameShape(QFrame::Panel);
        layout->addWidget(m_pPictures[i]);
    }
    layout->addStretch();
}

CTorvaneView::~CTorvaneView() = default;

// Only a bad skin stops the start, and it does so before a timer is armed. A failed frame section
// or database is reported and the rest still runs.
bool CTorvaneView::OnInitialUpdate() {
    ESkinProblem problem = ESkinProblem::kNone;
    const std::optional<QString> skin = LoadSkin(CAppUtil::LocateFile(kSkinFileName), &problem);
    if (!skin) {
        const QString detail = QString::fromLatin1(kSkinFileName) + ": " +
                               SkinProblemText(problem) + " — " + tr("the station does not start");
        // The launcher names this cause when the station ends: it goes to the log first.
        Report("%s\n", detail.toUtf8().constData());
        QMessageBox::critical(window(), QString(), tr("Please check the skin file.") + "\n" + detail);
        emit CloseRequested();
        return false;
    }
    ApplySkin(*skin);

    CStationCore& core = m_pDoc->Core();
    // The order matters: Start refuses a section that is not mapped. The alignment feed is made
    // only on success, so a null m_pAlignment later means that there are no figures to update or
    // avoid.
    if (core.MapFrames() && m_feed.Start(core.FrameSection(), this, [this] { TransferFrames(); })) {
        m_pTimers->SetTimer(kTimerFrames, FrameTickMs());
        m_pAlignment = std::make_unique<CAlignmentFeed>(core.FrameSection(), m_pDoc->Settings(),
                                                        m_pDoc->Targets());
    } else {
        std::printf("%s\n", qPrintable(tr("Buffer initialisation failed!")));
        std::fflush(stdout);
        OnFeedFailed();
    }
    if (!m_pDoc->Users().ConnectDatabase()) { // logins will fail; everything else runs
        const QString reason = m_pDoc->Users().LastError();
        Report("%s: nobody can log in\n", reason.toUtf8().constData());
        QMessageBox::warning(
            window(), QString(),
            MessageWithDetail(tr("Cannot connect to the database!"), QString(), reason, tr("nobody can log in")));
    }
    m_pTimers->SetTimer(kTimerClock, 1000);
    for (QLabel* picture : m_pPictures)
        picture->setAlignment(Qt::AlignCenter);
    m_pTimers->SetTimer(kTimerPattern, 1000);
    // Leaves the dialogs and the machine start to the event loop, after this method has returned.
    m_pTimers->SetTimer(kTimerStartUp, 100);
    return true;
}

void CTorvaneView::OnTimer(int id) {
    switch (id) {
    case kTimerFrames:
        // Stopped during the work and armed again after it, so the period counts from the end of
        // the work. Arming again also picks up a changed period, such as 10 ms turning into 100 ms
        // once the waker watches a status section.
        m_pTimers->KillTimer(kTimerFrames);
        if (!m_bFeedFailed)
            TransferFrames();
        CheckCameraHealth();
        m_pTimers->SetTimer(kTimerFrames, m_bFeedFailed ? 100 : FrameTickMs());
        break;
    case kTimerClock:
        UpdateClock();
        break;
    case kTimerPattern:
        // Table timers repeat until killed, so one that should run once stops itself first.
        m_pTimers->KillTimer(kTimerPattern);
        LoadHeadPattern(m_pDoc->Settings().GetProductFolder(), &m_pDoc->Settings().m_headPattern);
        break;
    case kTimerStartUp:
        m_pTimers->KillTimer(kTimerStartUp);
        DeferredStartUp();
        break;
    default:
        m_pTimers->KillTimer(id);
        break;
    }
}

// Runs from the frame timer and from the waker's post, both on the GUI thread. The layout is read
// once, so the transfer and the alignment figures use the same pairing of slots and views.
void CTorvaneView::TransferFrames() {
    const DisplayMode mode = m_pDoc->Layout();
    bool taken[kFedSlots] = {};
    const SCaptureStatus* status = m_feed.Transfer(mode, m_pDoc->Settings(), taken);
    if (!m_pAlignment)
        return;
    for (int slot = 0; slot < kFedSlots; ++slot) {
        const SSlotFeed feed = SlotFeed(mode, slot);
        m_pAlignment->OnFrame(slot, feed.pView, feed.nCamera, taken[slot], status);
    }
    // Figures that came or went may meet the banner.
    if (m_pBannerDlg && BadgeRects() != m_badgeRects)
        PlaceBannerClear();
}

// Keeps the cause, which CheckCameraHealth then shows over live views in place of the monitor's
// result. The timer goes on at 100 ms for the health check alone.
void CTorvaneView::OnFeedFailed() {
    m_bFeedFailed = true;
    m_eFeedFailure = m_pDoc->Core().FrameSectionProblem();
    // The marks over the views say so; no frames are transferred.
    m_pTimers->SetTimer(kTimerFrames, 100);
}

namespace {
// The state text without its rates, to tell a change of state from a new rate.
QString StateWords(QString text) {
    // A rate going from 25.0 to 24.8 leaves equal words. Digits in a view's name go as well, but
    // from both texts compared.
    return text.remove(QRegularExpression("[0-9.]+"));
}
} // namespace

void CTorvaneView::CheckCameraHealth() {
    if (m_bClosing)
        return; // the station has ended the service itself
    // Polled before the health is read below, so that marks and texts rest on this round's result.
    m_pDoc->Core().PollCameras();
    const CHealthMonitor& health = m_pDoc->Core().Health();
    const DisplayMode mode = m_pDoc->Layout();
    // The fed views show their slot's health; the view no slot feeds never shows a mark.
    const std::pair<CCameraView*, int> views[] = {
        {SlotFeed(mode, 0).pView, 0}, {SlotFeed(mode, 1).pView, 1}, {UnfedView(mode), -1}};
    const std::int64_t now = health.Now();
    // The status bar changes at most twice a second.
    const bool rates = now - m_nRatesNs >= 500000000;
    QStringList text;
    QStringList states;
    for (const auto& [view, slot] : views) {
        if (!view)
            continue;
        // The unfed view has slot -1 and is therefore never fed or shown. The choice of mark tests
        // shown first, so the monitor is not asked about slot -1.
        const bool fed = slot >= 0 && view->isVisible();
        const bool shown = fed && view->IsLive();
        const char* name = view->ViewTraits().readoutName;
        // A stopped view is marked as such, so its frozen picture is never taken for live.
        if (fed && !view->IsLive())
            CSignalMark::ShowStopped(view->viewport(), view->DisplayControl()->geometry(), name);
        else
            CSignalMark::Show(view->viewport(), view->DisplayControl()->geometry(), name,
                              !shown          ? ESlotHealth::kLive
                              : m_bFeedFailed ? m_eFeedFailure
                                              : health.Health(slot));
        if (shown && rates)
            text << CameraRateText(QString::fromLatin1(name), health.FramesPerSecond(slot),
                                   health.FrameAgeMs(slot));
        // Unlike the rates, the states also list a stopped view, as long as it is visible.
        if (fed)
            states << CameraStateText(QString::fromLatin1(name), health.Health(slot),
                                      !view->IsLive(), health.FramesPerSecond(slot));
    }
    if (rates) {
        // Moved on even when the text is unchanged, so the next comparison also waits half a
        // second.
        m_nRatesNs = now;
        if (text.join("  ") != m_strRates) {
            m_strRates = text.join("  ");
            emit CameraRatesChanged(m_strRates);
        }
    }
    // A change of state shows at once, like the mark; the rates only twice a second.
    const QString stateText = states.join("  ");
    // A change of rate alone is held until the half-second mark. As m_strStates keeps the text
    // last sent, a held change is found again on a later tick.
    if (stateText != m_strStates && (rates || StateWords(stateText) != StateWords(m_strStates))) {
        m_strStates = stateText;
        emit CameraStatesChanged(m_strStates);
    }
}

CHealthMonitor& CTorvaneView::Health() {
    return m_pDoc->Core().Health();
}

// Area and obstacles are kept so that TransferFrames can place the banner again when a badge
// appears or goes, without a new layout. Both are in global coordinates, like the badge
// rectangles.
void CTorvaneView::PlaceBanner(const QRect& area, const std::vector<QRect>& avoid) {
    m_bannerArea = area;
    m_bannerAvoid = avoid;
    PlaceBannerClear();
}

std::vector<QRect> CTorvaneView::BadgeRects() const {
    std::vector<QRect> rects;
    // Without an alignment feed the loop does not run and the list is empty.
    for (int slot = 0; m_pAlignment && slot < kFedSlots; ++slot) {
        const QWidget* badge = m_pAlignment->Badge(slot);
        if (badge && badge->isVisible())
            rects.emplace_back(badge->mapToGlobal(QPoint(0, 0)), badge->size());
    }
    return rects;
}

void CTorvaneView::PlaceBannerClear() {
    if (!m_pBannerDlg)
        return;
    // Remembered first, as TransferFrames compares against it; otherwise each frame would place
    // the banner again.
    m_badgeRects = BadgeRects();
    std::vector<QRect> avoid = m_bannerAvoid;
    avoid.insert(avoid.end(), m_badgeRects.begin(), m_badgeRects.end());
    const std::optional<QPoint> corner = BannerCorner(m_bannerArea, m_pBannerDlg->size(), avoid);
    if (corner)
        m_pBannerDlg->move(m_pBannerDlg->parentWidget()->mapFromGlobal(*corner));
    // With no free corner the banner is hidden and keeps its last position. It may return on a
    // later call, once a corner is free.
    m_pBannerDlg->setVisible(m_bBannerWanted && corner);
    if (m_pBannerDlg->isVisible())
        m_pBannerDlg->raise();
}

void CTorvaneView::UpdateClock() {
    emit ClockChanged(FormatClockText(QDateTime::currentDateTime()));
}

void CTorvaneView::DeferredStartUp() {
    if (m_bClosing) // a close request came first: nothing more to show
        return;
    QWidget* frame = window();
    m_pDoc->Targets().CreateNotice(frame);

    auto* banner = new CBannerDlg(frame);
    m_pBannerDlg = banner;
    banner->setGeometry(10, 100, banner->width(), banner->height() * 2);
    banner->show();

    emit FullScreenRequested();
    // Its corner comes with the layout (PlaceBanner), once the pictures have their places.
    m_bBannerWanted = ReadSettingInteger(setup::kShowBanner) != 0;
    // Applies the setting just read: zero hides the banner that was shown above, even where a
    // corner is free.
    PlaceBannerClear();
    const SStationViews& views = m_pDoc->Views();
    m_pDoc->Targets().CreateTargets(views.pView1, views.pView2, views.pView3);
    for (int number = 1; number <= 3; ++number) {
        // The document is the connection's context, so the link ends with either object. The
        // captured target is the sender and thus exists whenever the handler runs.
        if (CTargetWnd* target = m_pDoc->Targets().Target(number))
            connect(target, &CTargetWnd::MenuRequested, m_pDoc, [this, target](QPoint globalPos) {
                m_pDoc->ShowTargetMenu(globalPos, target);
            });
    }
    m_pDoc->ReadDisplayMode();
    m_pDoc->ApplyDisplayMode();
    bool serialFailed = false;
    QString serialProblem;
    CStationCore& core = m_pDoc->Core();
    // A serial port that fails to open comes back through the two arguments and leads to a
    // warning; the start goes on.
    core.StartMachine(&serialFailed, &serialProblem);
    if (serialFailed)
        QMessageBox::warning(frame, QString(),
                             CannotOpenSerialPortMessage(core.SerialSettings(), serialProblem));

    // The settings have already fallen back to another product by now, so this only tells the
    // operator which name was refused and which is in use.
    if (const auto& refused = m_pDoc->Settings().RefusedProductName()) {
        QMessageBox::warning(
            frame, QString(),
            tr("Product name \"%1\" leads outside the Prod folder; product \"%2\" is used.")
                .arg(QString::fromStdString(*refused),
                     QString::fromStdString(m_pDoc->Settings().m_strName)));
    }
}

void CTorvaneView::contextMenuEvent(QContextMenuEvent* event) {
    // The picture areas' menu: its commands have no handler, so they stay disabled.
    for (QLabel* picture : m_pPictures) {
        // The event position and the label geometry are both relative to this view, so they
        // compare directly. A click outside the pictures opens no menu.
        if (picture->geometry().contains(event->pos())) {
            QMenu menu(this);
            for (const QString& text : {tr("Next"), tr("Previous"), tr("First"), tr("Last")})
                menu.addAction(text)->setEnabled(false);
            // Blocks until the menu closes, which is why the menu can live on the stack.
            menu.exec(event->globalPos());
            return;
        }
    }
}
