#include "AlignmentFeed.h"

#include "AlignmentBadge.h"
#include "CameraView.h"
#include "CaptureStatus.h"
#include "FrameSection.h"
#include "FrameSectionMap.h"
#include "ProductSettings.h"
#include "StationTargets.h"
#include "TargetWnd.h"

#include <cstring>

CAlignmentFeed::CAlignmentFeed(const CFrameSectionMap& section, const CProductSettings& settings,
                               const CStationTargets& targets, QObject* parent)
    : QObject(parent), m_section(section), m_settings(settings), m_targets(targets),
      m_tolerance(ReadAlignTolerance()), m_frame(kFrameHeight, kFrameWidth, CV_8UC3) {
    connect(&m_worker, &CAlignmentWorker::Estimated, this, &CAlignmentFeed::OnEstimated);
}

CAlignmentFeed::~CAlignmentFeed() {
    for (QPointer<CAlignmentBadge>& badge : m_pBadges)
        delete badge.data();
}

// A whole frame of the slot into m_frame: under the sequence lock when there is a status
// section, as it stands otherwise.
bool CAlignmentFeed::CopyFrame(int slot, const SCaptureStatus* status) {
    const unsigned char* pixels = m_section.Slot(slot);
    if (!pixels)
        return false;
    if (!status) {
        std::memcpy(m_frame.data, pixels, kFrameSlotBytes);
        return true;
    }
    return (CopySlotConsistent(*status, slot, pixels, m_frame.data, kFrameSlotBytes) & 1u) == 0;
}

void CAlignmentFeed::OnFrame(int slot, CCameraView* view, int camera, bool newFrame,
                             const SCaptureStatus* status) {
    if (slot < 0 || slot > 1)
        return;
    if (!m_targets.m_bTargetsShown) {
        if (m_bLocked)
            EndLock();
        return;
    }
    m_bLocked = true;
    if (m_nLockSeen != m_targets.m_nLocks) {
        // A new lock (also one taken over hidden targets): new pictures, new targets.
        m_nLockSeen = m_targets.m_nLocks;
        m_worker.ClearTargets();
        for (int s = 0; s < 2; ++s) {
            m_bHasTarget[s] = false;
            if (m_pBadges[s])
                m_pBadges[s]->ShowNone();
        }
    }
    if (view != m_pViews[slot] || camera != m_nCameras[slot]) {
        // Another view shows the slot now (layout): the old badge and target go with it.
        delete m_pBadges[slot].data();
        m_pViews[slot] = view;
        m_nCameras[slot] = camera;
        m_bHasTarget[slot] = false;
        m_worker.SetTarget(slot, cv::Mat());
    }
    if (!view)
        return;
    if (!m_pBadges[slot]) {
        auto* badge = new CAlignmentBadge(view->viewport(), Qt::BottomLeftCorner);
        badge->SetTolerance(m_tolerance);
        badge->ShowNone();
        m_pBadges[slot] = badge;
    }
    // The figures follow what is shown: a hidden target (or one without a picture yet) hides
    // its figures.
    const CTargetWnd* target = m_targets.TargetOver(view);
    m_pBadges[slot]->setVisible(target && target->IsShowingPicture());
    if (!m_bHasTarget[slot]) {
        // The lock has just begun (or the view changed): the slot's frame now is its target.
        if (CopyFrame(slot, status)) {
            m_worker.SetTarget(slot, m_frame);
            m_bHasTarget[slot] = true;
        }
        return;
    }
    // The worker takes a few frames a second: the others are not copied at all.
    if (newFrame && m_worker.WantsFrame(slot) && CopyFrame(slot, status))
        m_worker.OfferFrame(slot, m_frame);
}

void CAlignmentFeed::EndLock() {
    m_bLocked = false;
    m_worker.ClearTargets();
    for (int slot = 0; slot < 2; ++slot) {
        delete m_pBadges[slot].data();
        m_pViews[slot] = nullptr;
        m_bHasTarget[slot] = false;
    }
}

void CAlignmentFeed::OnEstimated(int slot, SAlignment estimate) {
    if (slot < 0 || slot > 1 || !m_bLocked || !m_pBadges[slot])
        return;
    const CProductSettings& settings = m_settings;
    const int camera = m_nCameras[slot];
    m_pBadges[slot]->ShowEstimate(
        AsSeenFlipped(estimate, settings.m_bIsHrnFlip[camera], settings.m_bIsVrtFlip[camera]));
}
