#pragma once
// How far a live picture of a part lies from its target picture: the rigid motion (shift and
// turn) that carries the target's content onto the live picture.
//
// Model, in image pixels with x to the right and y down, c the picture's centre
// ((width - 1) / 2, (height - 1) / 2):
//     live(R(p - c) + c + (dx, dy)) = target(p)
// where R turns by angleDeg counter-clockwise as the picture is shown (the sense of
// cv::getRotationMatrix2D). So a positive dx means the live part lies right of the target, a
// positive dy below it, a positive angle turned counter-clockwise on screen.
//
// Thread safety: every function here is reentrant; a CAlignmentEstimator may be used by one
// thread at a time. Nothing here changes OpenCV's process-wide settings (thread count).
#include <memory>
#include <opencv2/core.hpp>

struct SAlignment {
    bool bValid = false; // false: no estimate; dx, dy and angleDeg are then 0
    double dx = 0;       // pixels, positive: live lies right of the target
    double dy = 0;       // pixels, positive: live lies below the target
    double angleDeg = 0; // degrees in (-180, 180], positive: live turned counter-clockwise
    // 0..1: normalised correlation of the pictures aligned by the estimate (set as a hint also
    // when it was too low for an estimate).
    double confidence = 0;
};

struct SAlignOptions {
    // Below this confidence the result is "no estimate".
    double minConfidence = 0.6;
    // The coarse search runs on a copy halved until its longer side is at most this.
    int coarseSidePx = 80;
    // Refine on the full-size pictures too (otherwise the finest level is half size).
    bool bRefineFullSize = false;
};

// Target pictures that are compared with many live frames keep their prepared form here, so
// each live frame costs only its own half of the work.
class CAlignmentEstimator {
public:
    explicit CAlignmentEstimator(const SAlignOptions& options = {});
    ~CAlignmentEstimator();
    CAlignmentEstimator(const CAlignmentEstimator&) = delete;
    CAlignmentEstimator& operator=(const CAlignmentEstimator&) = delete;

    // 8-bit grey or BGR. Returns false (and estimates nothing until a good target is set) for
    // an empty, too small (below 32 x 32), uniform or otherwise unusable picture. The picture
    // is copied.
    bool SetTarget(const cv::Mat& target);
    bool HasTarget() const;

    // The live picture must have the target's size (8-bit grey or BGR); anything else, or a
    // result below the confidence threshold, gives bValid = false.
    SAlignment Estimate(const cv::Mat& live) const;

private:
    struct SPrepared;
    SAlignOptions m_options;
    std::unique_ptr<SPrepared> m_pTarget;
};

// One-off comparison of two pictures; see CAlignmentEstimator for the rules.
SAlignment EstimateAlignment(const cv::Mat& target, const cv::Mat& live,
                             const SAlignOptions& options = {});

// The estimate in the axes the operator sees when the view shows the picture mirrored: a
// horizontal flip (left-right mirror) negates dx and the angle, a vertical flip (up-down
// mirror) negates dy and the angle, both together negate dx and dy and keep the angle. Use it
// only when the estimate was made on unflipped camera pictures. An invalid estimate stays
// invalid.
// `angleDeg` as the same turn in (-180, 180]; a turn that would be shown as -180.00 is +180.
double TurnInRangeDeg(double angleDeg);

SAlignment AsSeenFlipped(const SAlignment& estimate, bool bFlipHorizontal, bool bFlipVertical);
