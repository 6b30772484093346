#pragma once
// The main form view: the strip below the camera grid that owns the station's heartbeat.
// Its initial update applies the skin, has the station core map the frame section and arms
// the timers; its timer handler moves frames into the camera views and has the core look at
// camera health (600), writes the clock (0), loads the head pattern (1) and runs the deferred
// start-up (300), which starts the core's machine (serial line, inspection). What the main
// frame has to show or do (the clock, the rates, full screen, a close) goes up as signals.
// GUI thread only.
#include "FrameFeed.h"
#include "HealthMonitor.h"

#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class CAlignmentFeed;
class CCameraView;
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
        kTimerNone = 1000
    };

    explicit CTorvaneView(CTorvaneDoc* doc, QWidget* parent = nullptr);
    ~CTorvaneView() override;

    // The main window is closing: no more health checks or start-up windows.
    void SetClosing() { m_bClosing = true; }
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
    // After each frame tick: has the core look at camera health and the capture service (not
    // while the station closes), marks the shown camera views whose slot is not live and,
    // every 500 ms, the rates.
    void CheckCameraHealth();
    // The frame section is refused: marks the views with the cause (the core has logged it).
    void OnFeedFailed();
    CHealthMonitor& Health();
    // The alignment figures of the locked targets; null before the frame section is mapped.
    CAlignmentFeed* Alignment() const { return m_pAlignment.get(); }
    void UpdateClock();
    void DeferredStartUp();

    CTimerTable* Timers() const { return m_pTimers; }
    // The frame tick's period (CFrameFeed::FrameTickMs).
    int FrameTickMs() const { return m_feed.FrameTickMs(); }

signals:
    // The shown cameras' frames per second and frame age, when the text changes.
    void CameraRatesChanged(const QString& text);
    // Each shown camera's state for the status strip (live with its rate, NO SIGNAL, video
    // stopped), when the text changes.
    void CameraStatesChanged(const QString& text);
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
    std::int64_t m_nRatesNs = 0;
    QString m_strRates;
    QString m_strStates;

    std::unique_ptr<CAlignmentFeed> m_pAlignment; // figures while the targets are locked
    CFrameFeed m_feed;                            // last: its waker stops before the rest goes
};
