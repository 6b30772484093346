#pragma once
// The main form view: the strip below the camera grid that owns the station's heartbeat.
// Its initial update applies the skin, maps the frame section and arms the timers; its timer
// handler moves frames into the camera views (600), writes the clock (0), loads the head
// pattern (1), runs the deferred start-up (300) and polls the serial line's carrier detect,
// which locks and clears the targets (860). What the main frame has to show or do (the clock,
// the rates, full screen, a close) goes up as signals. GUI thread only.
#include "CarrierTrigger.h"
#include "FrameFeed.h"
#include "HealthMonitor.h"
#include "SerialLine.h"

#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class CAlignmentFeed;
class CCameraView;
class CServiceWatchdog;
class CTimerTable;
class CTorvaneDoc;
class QLabel;

class CTorvaneView : public QWidget {
    Q_OBJECT
public:
    enum TimerId {
        kTimerClock = 0,
        kTimerPattern = 1,
        kTimerStartUp = 300,
        kTimerFrames = 600,
        kTimerParallel = 800,
        kTimerCarrier = 860,
        kTimerNone = 1000
    };

    explicit CTorvaneView(CTorvaneDoc* doc, QWidget* parent = nullptr);
    ~CTorvaneView() override;

    // The main window is closing: no more health checks or start-up windows.
    void SetClosing() { m_bClosing = true; }
    // The station has ended its capture service: the sections go with the main view.
    void SetCaptureServiceEnded() { m_feed.SetServiceEnded(); }
    // The banner shown at the deferred start-up, or null before.
    QWidget* Banner() const { return m_pBannerDlg; }
    // Lays the banner in a corner of `area` (screen coordinates) clear of `avoid` (the live
    // pictures and results grids on the screen) and of the alignment figures; hidden where no
    // corner is clear, or by "[BMPDisplay] ShowBanner=0". Kept for later figures.
    void PlaceBanner(const QRect& area, const std::vector<QRect>& avoid);

    // False when the skin could not be loaded: the main window has been asked to close.
    bool OnInitialUpdate();
    void OnTimer(int id);

    // One frame tick: each slot to its view in the layout (CFrameFeed::Transfer), then the
    // alignment figures. Also run at once when the capture service wakes the station with a
    // new frame.
    void TransferFrames();
    // After each frame tick: marks the shown camera views whose slot is not live, keeps the
    // capture service running (not while the station closes) and, every 500 ms, the rates.
    void CheckCameraHealth();
    // The frame section is refused: says why in the log and marks the views with the cause.
    void OnFeedFailed();
    CHealthMonitor& Health() { return m_health; }
    // The alignment figures of the locked targets; null before the frame section is mapped.
    CAlignmentFeed* Alignment() const { return m_pAlignment.get(); }
    void UpdateClock();
    void DeferredStartUp();
    // Timer 860: one poll of the serial line's carrier detect; locks or clears the targets.
    void PollCarrier();
    // The serial line opened at the deferred start-up; null when none is configured or it
    // could not be opened (the trigger then reads low).
    CSerialLine* SerialLine() const { return m_pSerialLine.get(); }

    CTimerTable* Timers() const { return m_pTimers; }
    // The frame tick's period (CFrameFeed::FrameTickMs).
    int FrameTickMs() const { return m_feed.FrameTickMs(); }

signals:
    // The shown cameras' frames per second and frame age, when the text changes.
    void CameraRatesChanged(const QString& text);
    // Each shown camera's state for the status strip (live with its rate, NO SIGNAL, video
    // stopped), when the text changes.
    void CameraStatesChanged(const QString& text);
    // The serial trigger line's level, when it changes (and once at the first poll).
    void TriggerLineChanged(bool high);
    // The clock pane's text, once a second.
    void ClockChanged(const QString& text);
    // The deferred start-up lays the camera grid over the screen.
    void FullScreenRequested();
    // The skin could not be loaded: the station cannot run.
    void CloseRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CTorvaneDoc* m_pDoc;
    CTimerTable* m_pTimers;
    QWidget* m_pBannerDlg = nullptr;
    bool m_bBannerWanted = false;
    QRect m_bannerArea;
    std::vector<QRect> m_bannerAvoid;
    std::vector<QRect> m_badgeRects; // the alignment figures the banner was last placed clear of
    std::vector<QRect> BadgeRects() const;
    void PlaceBannerClear();
    bool m_bClosing = false;
    // The frame section could not be mapped: the views show m_eFeedFailure, no frames.
    bool m_bFeedFailed = false;
    ESlotHealth m_eFeedFailure = ESlotHealth::kServiceDown;
    QLabel* m_pPictures[4];
    std::unique_ptr<CSerialLine> m_pSerialLine;
    CCarrierTrigger m_carrierTrigger;
    CHealthMonitor m_health;
    std::unique_ptr<CServiceWatchdog> m_pWatchdog;
    // What the plant messages last heard: each slot's health (-1 = nothing yet) and the
    // service's starts (-1 = not looked yet).
    int m_nPlantHealth[2] = {-1, -1};
    int m_nServiceStarts = -1;
    void ReportPlantHealth();
    std::int64_t m_nRatesNs = 0;
    QString m_strRates;
    QString m_strStates;
    int m_nTriggerLevel = -1; // -1 before the first poll

    std::unique_ptr<CAlignmentFeed> m_pAlignment; // figures while the targets are locked
    CFrameFeed m_feed;                            // last: its waker stops before the rest goes
};
