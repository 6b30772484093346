#pragma once
// Alignment figures while the targets are locked: when the lock begins, each shown camera's
// current frame becomes its target; afterwards every new frame of a shown camera is offered to
// the estimator (it takes a few a second, off the GUI thread), and each result is shown in a
// badge in the view's corner, in the axes the operator sees after the view's flips. A badge
// shows while its view's target shows its picture; when the lock ends the badges go, and a new
// lock takes new targets. GUI thread only.
#include "AlignTolerance.h"
#include "AlignmentBadge.h"
#include "AlignmentWorker.h"

#include <QObject>
#include <QPointer>
#include <opencv2/core.hpp>

class CCameraView;
class CFrameSectionMap;
class CProductSettings;
class CStationTargets;
struct SCaptureStatus;

class CAlignmentFeed : public QObject {
    Q_OBJECT
public:
    // Reads the frames from `section`, the flips from `settings` and whether the targets are
    // locked from `targets`; all must outlive the feed.
    CAlignmentFeed(const CFrameSectionMap& section, const CProductSettings& settings,
                   const CStationTargets& targets, QObject* parent = nullptr);
    ~CAlignmentFeed() override;

    // After a frame tick. `slot`'s view is `view` (null when none is shown), whose flips are
    // those of camera `camera`; `newFrame` says whether the view has just taken a new frame.
    void OnFrame(int slot, CCameraView* view, int camera, bool newFrame,
                 const SCaptureStatus* status);
    // Ends the lock's figures (the targets were cleared, or the layout changed).
    void EndLock();

    CAlignmentBadge* Badge(int slot) const { return m_pBadges[slot]; }

private:
    void OnEstimated(int slot, SAlignment estimate);
    bool CopyFrame(int slot, const SCaptureStatus* status);

    const CFrameSectionMap& m_section;
    const CProductSettings& m_settings;
    const CStationTargets& m_targets;
    SAlignTolerance m_tolerance;
    bool m_bLocked = false;
    int m_nLockSeen = 0; // the targets' lock count the targets below were taken at
    bool m_bHasTarget[2] = {false, false};
    QPointer<CCameraView> m_pViews[2];
    int m_nCameras[2] = {0, 1};
    QPointer<CAlignmentBadge> m_pBadges[2];
    cv::Mat m_frame; // scratch copy of a slot
    CAlignmentWorker m_worker{2};
};
