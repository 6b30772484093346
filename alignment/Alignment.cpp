#include "Alignment.h"

#include "CoarseSearch.h"
#include "Misfit.h"
#include "Pyramid.h"
#include "Refine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinSidePx = 32;
// Less than this share of the target covered by the aligned live picture: no estimate.
constexpr double kMinOverlap = 0.25;
constexpr int kCoarseSteps = 20, kMiddleSteps = 10, kFineSteps = 5;
// Steps for a smaller symmetric turn on the coarse level (its shift comes from phase correlation).
constexpr int kReducedSteps = 3;
// Steps a start gets on the level where several are judged (the chosen one then goes on). One
// step already parts the fits of a symmetric part's equivalent turns from the others as clearly
// as more would (the coarse steps matter more for that).
constexpr int kJudgeSteps = 1;
// Steps smaller than these (pixels of the level) end a level's refinement.
constexpr double kCoarseDonePx = 0.02, kFineDonePx = 0.005;
// Coarse candidates within this factor of the best remainder are refined (at most kMaxRefined).
constexpr double kWorthRefining = 3;
constexpr int kMaxRefined = 3;
// Coarse starts closer than this are the same one.
constexpr double kSameTurnRad = 2 * kPi / 180, kSameShiftPx = 1;
// The symmetries whose smaller turns are tried.
constexpr int kSymmetryOrders[] = {2, 3, 4, 6};
// Judged on a finer level, a misfit at most this factor (plus the slack) above the least counts
// as an equally good fit. Fits of a symmetric part turned by its symmetry nearly always stay
// within 1.3 of each other (the recess is small, each fit lands a little apart); a part without
// that symmetry, turned as far, fits about twice as badly or worse.
constexpr double kEquivalent = 1.5, kEquivalentSlack = 1e-4;
// Turns closer than this to a symmetric turn apart count as one.
constexpr double kSymmetricTurnRad = 3 * kPi / 180;

} // namespace

struct CAlignmentEstimator::SPrepared {
    cv::Size size;
    std::vector<SPyramidLevel> pyramid;
    cv::Mat coarseTransform; // of the coarsest level's polar spectrum
    CTurnShift coarseShifts;
    std::vector<SRefineLevel> refine; // per pyramid level that is refined on; empty ones skipped
    mutable std::vector<SRefineScratch> scratch; // per pyramid level, for Estimate
};

namespace {

// Pyramid levels refined on: all from the coarsest down to 1 (half size), or down to 0.
int FinestLevel(const std::vector<SPyramidLevel>& pyramid, const SAlignOptions& options) {
    return options.bRefineFullSize || pyramid.size() == 1 ? 0 : 1;
}

int FirstLevel(const SAlignOptions& options) {
    return options.bRefineFullSize ? 0 : 1;
}

bool Usable(const cv::Mat& picture) {
    return !picture.empty() && picture.cols >= kMinSidePx && picture.rows >= kMinSidePx;
}

bool SameMotion(const SMotion& a, const SMotion& b) {
    return std::abs(std::remainder(a.angleRad - b.angleRad, 2 * kPi)) < kSameTurnRad &&
           std::abs(a.dx - b.dx) < kSameShiftPx && std::abs(a.dy - b.dy) < kSameShiftPx;
}

// The motions the finer levels start from: the coarse candidates nearly as good as the best,
// refined on the coarse level, and for each the smallest turn a part with a 2-, 3-, 4- or 6-fold
// symmetry would need instead (with a shift of its own: the part need not lie in the middle),
// refined briefly. The coarse level alone cannot tell these apart (a round head shows its turn
// only through a small recess), so none is preferred here.
std::vector<SCandidate> CoarseStarts(const SRefineLevel& target, const CTurnShift& shifts,
                                     const cv::Mat& live, const std::vector<SCandidate>& candidates,
                                     SRefineScratch& scratch) {
    std::vector<SCandidate> starts;
    const auto add = [&](const SMotion& motion, int steps) {
        const SRefineResult result =
            RefineMotion(target, live, motion, steps, kCoarseDonePx, true, {}, scratch);
        const SCandidate refined{result.motion, 1 - result.correlation};
        for (SCandidate& start : starts) {
            if (SameMotion(start.motion, refined.motion)) {
                if (refined.remainder < start.remainder) {
                    start = refined;
                }
                return;
            }
        }
        starts.push_back(refined);
    };
    for (const SCandidate& candidate : candidates) {
        if (int(starts.size()) == kMaxRefined ||
            candidate.remainder > candidates.front().remainder * kWorthRefining + 1e-6) {
            break;
        }
        add(candidate.motion, kCoarseSteps);
    }
    // Turns tried already, or about to be: a turn close to one of them adds nothing.
    std::vector<double> turnsRad;
    for (const SCandidate& start : starts) {
        turnsRad.push_back(start.motion.angleRad);
    }
    const size_t found = starts.size();
    for (size_t i = 0; i < found; ++i) {
        const double angleRad = starts[i].motion.angleRad;
        for (int order : kSymmetryOrders) {
            const double smaller = std::remainder(angleRad, 2 * kPi / order);
            const bool bTried = std::any_of(turnsRad.begin(), turnsRad.end(), [&](double turn) {
                return std::abs(std::remainder(turn - smaller, 2 * kPi)) < kSameTurnRad;
            });
            if (std::abs(smaller) < std::abs(angleRad) - kSameTurnRad && !bTried) {
                turnsRad.push_back(smaller);
                add(shifts.Find(live, smaller), kReducedSteps);
            }
        }
    }
    return starts;
}

// One estimate's pictures: the prepared target levels and the live pyramid.
struct SLadder {
    const std::vector<SRefineLevel>& target;
    std::vector<SRefineScratch>& scratch;
    const std::vector<SPyramidLevel>& live;
    std::vector<cv::Mat> stayed; // per level below the coarsest (see StayedDifference)
    int coarsest, finest;
};

SMotion ScaledDown(SMotion motion, const std::vector<SPyramidLevel>& pyramid, int level) {
    // Shifts grow with the next finer level's pixels.
    motion.dx *= pyramid[level].scaleX / pyramid[level - 1].scaleX;
    motion.dy *= pyramid[level].scaleY / pyramid[level - 1].scaleY;
    return motion;
}

// Refines `motion`, in the pixels of level `from`, on the levels from `from` down to `to`; the
// result is in the pixels of `to`, measured there if it is the finest level. The coarsest level is
// left out unless it is the finest: the coarse starts were refined on it already. Below the
// coarsest level, what stayed put is left out: the part's motion counts, not that of the
// background under it. With judgeSteps, level `to` gets only that many steps and no measure:
// enough to judge a start by, not to report.
SRefineResult RefineDown(SLadder& ladder, const SMotion& motion, int from, int to,
                         int judgeSteps = 0) {
    SRefineResult result;
    result.motion = motion;
    for (int level = from; level >= to; --level) {
        if (level < from) {
            result.motion = ScaledDown(result.motion, ladder.live, level + 1);
        }
        const bool bFinest = level == ladder.finest;
        if (level == ladder.coarsest && !bFinest) {
            continue;
        }
        const bool bJudged = judgeSteps > 0 && level == to;
        result = RefineMotion(ladder.target[level], ladder.live[level].image, result.motion,
                              bJudged   ? judgeSteps
                              : bFinest ? kFineSteps
                                        : kMiddleSteps,
                              bFinest ? kFineDonePx : kCoarseDonePx, bFinest && !bJudged,
                              level < ladder.coarsest ? ladder.stayed[level] : cv::Mat(),
                              ladder.scratch[level]);
    }
    return result;
}

// Whether two turns differ by a turn under which a part with a 2-, 3-, 4- or 6-fold symmetry
// looks the same (a multiple of a sixth or of a quarter turn).
bool SymmetricTurns(double aRad, double bRad) {
    for (int order : {6, 4}) {
        if (std::abs(std::remainder(aRad - bRad, 2 * kPi / order)) < kSymmetricTurnRad) {
            return true;
        }
    }
    return false;
}

// Each start is carried down to `level` (a few steps there) and judged by its misfit, where a
// small recess shows. The best fit wins, unless a fit nearly as good (within kEquivalent) lies a
// symmetric turn away with a smaller turn: the operator turns a symmetric part (a hexagon recess)
// by the least that brings it onto its target. Other fits never compete, so a part without that
// symmetry keeps its true turn.
SMotion ChooseStart(SLadder& ladder, const std::vector<SCandidate>& starts, int level) {
    CMisfit misfit(ladder.target[level].image, ladder.live[level].image);
    std::vector<SMotion> motions;
    std::vector<double> misfits;
    size_t best = 0;
    for (const SCandidate& start : starts) {
        motions.push_back(
            RefineDown(ladder, start.motion, ladder.coarsest, level, kJudgeSteps).motion);
        misfits.push_back(misfit.Of(motions.back()));
        if (misfits.back() < misfits[best]) {
            best = misfits.size() - 1;
        }
    }
    size_t chosen = best;
    for (size_t i = 0; i < motions.size(); ++i) {
        if (misfits[i] <= misfits[best] * kEquivalent + kEquivalentSlack &&
            SymmetricTurns(motions[i].angleRad, motions[best].angleRad) &&
            std::abs(motions[i].angleRad) < std::abs(motions[chosen].angleRad)) {
            chosen = i;
        }
    }
    return motions[chosen];
}

} // namespace

CAlignmentEstimator::CAlignmentEstimator(const SAlignOptions& options) : m_options(options) {}

CAlignmentEstimator::~CAlignmentEstimator() = default;

bool CAlignmentEstimator::SetTarget(const cv::Mat& target) {
    m_pTarget.reset();
    if (!Usable(target)) {
        return false;
    }
    auto prepared = std::make_unique<SPrepared>();
    prepared->size = target.size();
    prepared->pyramid = BuildPyramid(target, m_options.coarseSidePx, FirstLevel(m_options));
    if (prepared->pyramid.empty()) {
        return false;
    }
    prepared->coarseTransform = TurnTransform(PolarSpectrum(prepared->pyramid.back().image));
    prepared->coarseShifts = CTurnShift(prepared->pyramid.back().image);
    const int finest = FinestLevel(prepared->pyramid, m_options);
    prepared->refine.resize(prepared->pyramid.size());
    prepared->scratch.resize(prepared->pyramid.size());
    for (int level = int(prepared->pyramid.size()) - 1; level >= finest; --level) {
        prepared->refine[level] = PrepareRefineLevel(prepared->pyramid[level].image);
    }
    m_pTarget = std::move(prepared);
    return true;
}

bool CAlignmentEstimator::HasTarget() const {
    return m_pTarget != nullptr;
}

SAlignment CAlignmentEstimator::Estimate(const cv::Mat& live) const {
    const SAlignment none;
    if (!m_pTarget || !Usable(live) || live.size() != m_pTarget->size) {
        return none;
    }
    const std::vector<SPyramidLevel> pyramid =
        BuildPyramid(live, m_options.coarseSidePx, FirstLevel(m_options));
    const std::vector<SPyramidLevel>& targets = m_pTarget->pyramid;
    if (pyramid.size() != targets.size()) {
        return none;
    }
    const int coarsest = int(pyramid.size()) - 1;
    const int finest = FinestLevel(pyramid, m_options);
    const std::vector<SCandidate> candidates = CoarseCandidates(
        m_pTarget->coarseShifts, targets[coarsest].image, m_pTarget->coarseTransform,
        pyramid[coarsest].image, PolarSpectrum(pyramid[coarsest].image));
    std::vector<SCandidate> starts =
        CoarseStarts(m_pTarget->refine[coarsest], m_pTarget->coarseShifts, pyramid[coarsest].image,
                     candidates, m_pTarget->scratch[coarsest]);
    if (starts.empty()) {
        starts.push_back({SMotion{}, 1});
    }
    SLadder ladder{m_pTarget->refine, m_pTarget->scratch, pyramid, {}, coarsest, finest};
    ladder.stayed.resize(size_t(coarsest));
    for (int level = finest; level < coarsest; ++level) {
        ladder.stayed[level] = StayedDifference(m_pTarget->refine[level], pyramid[level].image);
    }
    // Several starts are told apart on the level below the coarsest.
    const int judgedLevel = std::max(finest, coarsest - 1);
    const SRefineResult refined =
        starts.size() == 1
            ? RefineDown(ladder, starts.front().motion, coarsest, finest)
            : RefineDown(ladder, ChooseStart(ladder, starts, judgedLevel), judgedLevel, finest);
    const SMotion& motion = refined.motion;
    SAlignment result;
    result.confidence = std::max(0.0, refined.correlation);
    if (refined.overlap < kMinOverlap || result.confidence < m_options.minConfidence ||
        !std::isfinite(motion.angleRad)) {
        SAlignment low;
        low.confidence = result.confidence;
        return low;
    }
    result.bValid = true;
    result.dx = motion.dx * pyramid[finest].scaleX;
    result.dy = motion.dy * pyramid[finest].scaleY;
    result.angleDeg = TurnInRangeDeg(motion.angleRad * 180 / kPi);
    return result;
}

double TurnInRangeDeg(double angleDeg) {
    // Within a display hundredth of -180 is the same turn as +180, and would be shown as
    // "-180.00" although the range excludes it.
    constexpr double kShownStepDeg = 0.005;
    double wrapped = std::remainder(angleDeg, 360.0);
    if (wrapped <= -180 + kShownStepDeg) {
        wrapped = std::min(wrapped + 360, 180.0);
    }
    return wrapped;
}

SAlignment EstimateAlignment(const cv::Mat& target, const cv::Mat& live,
                             const SAlignOptions& options) {
    CAlignmentEstimator estimator(options);
    if (!estimator.SetTarget(target)) {
        return {};
    }
    return estimator.Estimate(live);
}

SAlignment AsSeenFlipped(const SAlignment& estimate, bool bFlipHorizontal, bool bFlipVertical) {
    if (!estimate.bValid) {
        return estimate;
    }
    SAlignment seen = estimate;
    if (bFlipHorizontal) {
        seen.dx = -seen.dx;
        seen.angleDeg = -seen.angleDeg;
    }
    if (bFlipVertical) {
        seen.dy = -seen.dy;
        seen.angleDeg = -seen.angleDeg;
    }
    seen.angleDeg = TurnInRangeDeg(seen.angleDeg);
    return seen;
}
