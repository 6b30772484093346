#pragma once
// The station's side of the capture service's shared memory: reads the frame section the
// station core maps (CFrameSectionMap), looks for the status section the transfers copy under,
// wakes the GUI
// thread when a frame is published, and remembers what each view shows so an unchanged slot
// is neither copied nor repainted. The health monitor keeps a reader of its own: it drops its
// mapping whenever the service is down. GUI thread only.
#include "DisplayMode.h"
#include "FrameTransfer.h"
#include "SlotFeeds.h"

#include <cstdint>
#include <functional>
#include <memory>

class CCameraView;
class CCaptureStatusReader;
class CFrameSectionMap;
class CFrameWaker;
class CProductSettings;
class QObject;
struct SCaptureStatus;

class CFrameFeed {
public:
    CFrameFeed();
    // Stops the waker.
    ~CFrameFeed();
    CFrameFeed(const CFrameFeed&) = delete;
    CFrameFeed& operator=(const CFrameFeed&) = delete;

    // Reads frames from `section` (which must outlive the feed); when it is mapped, starts the
    // waker, which runs `onFrame` on the thread of `receiver` (which must outlive the feed).
    // False when the section is not mapped.
    bool Start(const CFrameSectionMap& section, QObject* receiver, std::function<void()> onFrame);

    // The frame tick's period: 10 ms; 100 ms while the waker watches a status section, as new
    // frames then arrive by the wake and the tick only looks after camera health.
    int FrameTickMs() const;

    // Each slot to its view in `mode` (SlotFeed), live views only. With a status section a view
    // takes only a new, whole frame (or its frame again after a change of flips, buffer or
    // layout); without one every call copies, as peers expect. `taken[slot]` says whether the
    // slot's view took a new frame. Returns the status section, null while there is none.
    const SCaptureStatus* Transfer(DisplayMode mode, const CProductSettings& settings,
                                   bool taken[kFedSlots]);

private:
    // What a view (by number) shows.
    struct SShownFrame {
        std::uint64_t nSequence = kNoFrameSequence;
        CFlipPair flips;
        long lImage = 0;
    };
    const SCaptureStatus* FrameStatus();
    bool TransferSlot(CCameraView* view, int slot, int camera, const CProductSettings& settings,
                      const SCaptureStatus* status);

    const CFrameSectionMap* m_pSection = nullptr;
    SShownFrame m_shown[5];
    DisplayMode m_eShownMode = DisplayMode::LeftRight;
    std::unique_ptr<CCaptureStatusReader> m_pFrameStatus;
    std::int64_t m_nFrameStatusTryNs = 0;
    std::unique_ptr<CFrameWaker> m_pWaker; // last: its thread stops before the rest goes
};
