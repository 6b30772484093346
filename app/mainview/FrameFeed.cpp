/*
 * Carries camera frames from the mapped section into the views that the layout assigns to the
 * slots. Start comes first, as no slot is transferred before it has succeeded; from then on both
 * the tick and the waker's callback can lead to Transfer. Transfer looks up the status section,
 * and what m_shown remembers of each view decides whether an unchanged frame may be skipped.
 */
#include "FrameFeed.h"

#include "CameraView.h"
#include "CaptureStatus.h"
#include "FrameSectionMap.h"
#include "FrameWaker.h"
#include "ProductSettings.h"

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
CFrameFeed::CFrameFeed() = default;

CFrameFeed::~CFrameFeed() {
    m_pWaker.reset();
    m_pFrameStatus.reset();
}

bool CFrameFeed::Start(const CFrameSectionMap& section, QObject* receiver,
                       std::function<void()> onFrame) {
    if (!section.IsMapped())
        return false;
    m_pSection = &section;
    m_pWaker = std::make_unique<CFrameWaker>(receiver, std::move(onFrame));
    return true;
}

int CFrameFeed::FrameTickMs() const {
    // 10 ms is the shortest period that does not keep a core busy.
    return m_pWaker && m_pWaker->IsWatching() ? 100 : 10;
}

const SCaptureStatus* CFrameFeed::FrameStatus() {
    if (!m_pFrameStatus)
        m_pFrameStatus = std::make_unique<CCaptureStatusReader>();
    if (!m_pFrameStatus->Get()) {
        // Looked for five times a second: a service that starts later is found soon.
        const std::int64_t now = CaptureClockNs();
        // The time is stamped before the try, so a failed Map also waits 200 ms for the next one.
        if (now - m_nFrameStatusTryNs >= 200000000) {
            m_nFrameStatusTryNs = now;
            m_pFrameStatus->Map();
        }
    }
    return m_pFrameStatus->Get();
}

bool CFrameFeed::TransferSlot(CCameraView* view, int slot, int camera,
                              const CProductSettings& settings, const SCaptureStatus* status) {
    // The number indexes m_shown, which has five entries; 1 to 4 are used and entry 0 stays idle.
    if (!m_pSection || !view || !view->IsLive() || view->m_nViewNo < 1 || view->m_nViewNo > 4)
        return false;
    const CFlipPair flips{settings.m_bIsHrnFlip[camera], settings.m_bIsVrtFlip[camera]};
    SShownFrame& shown = m_shown[view->m_nViewNo];
    // A replaced display buffer does not hold the old frame, so a changed image handle forces a
    // transfer just as changed flips do.
    const bool same = shown.flips.horizontal == flips.horizontal &&
                      shown.flips.vertical == flips.vertical &&
                      shown.lImage == view->Imlux().m_lImage;
    const SSlotTransfer result = TransferSlotConsistent(
        status, slot, m_pSection->Slot(slot), view->Imlux().m_lImage, view->StageBuffer(), flips,
        settings.m_nImageWidth, settings.m_nImageHeight, same ? shown.nSequence : kNoFrameSequence);
    // Stored after a failure too. If the flips had changed, the failed result carries
    // kNoFrameSequence, so the next call still transfers although the flips now match.
    shown = SShownFrame{result.nSequence, flips, view->Imlux().m_lImage};
    return result.eResult == ESlotTransfer::kShown;
}

const SCaptureStatus* CFrameFeed::Transfer(DisplayMode mode, const CProductSettings& settings,
                                           bool taken[kFedSlots]) {
    const SCaptureStatus* status = FrameStatus();
    if (m_eShownMode != mode) {
        m_eShownMode = mode;
        for (SShownFrame& shown : m_shown)
            shown = SShownFrame(); // a view that comes back shows the slot's frame at once
    }
    for (int slot = 0; slot < kFedSlots; ++slot) {
        const SSlotFeed feed = SlotFeed(mode, slot);
        taken[slot] = TransferSlot(feed.pView, slot, feed.nCamera, settings, status);
    }
    return status;
}
