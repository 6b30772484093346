#include "Alignment.h"

#include "CoarseSearch.h"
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
// Steps smaller than these (pixels of the level) end a level's refinement.
constexpr double kCoarseDonePx = 0.02, kFineDonePx = 0.005;
// Coarse candidates within this factor of the best remainder are refined (at most
// kMaxRefined); after refinement, within kNearlyAsGood they count as equally good.
constexpr double kWorthRefining = 3, kNearlyAsGood = 1.2;
constexpr int kMaxRefined = 3;

} // namespace

struct CAlignmentEstimator::SPrepared {
    cv::Size size;
    std::vector<SPyramidLevel> pyramid;
    cv::Mat coarseSpectrum;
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

// The candidates nearly as good as the best are refined on the coarse level and judged again:
// the smallest remainder wins, and among remainders nearly as small the smallest turn, as the
// operator would read a symmetric part (a round head with a hexagon recess).
SMotion ChooseMotion(const SRefineLevel& target, const cv::Mat& live,
                     const std::vector<SCandidate>& candidates, SRefineScratch& scratch) {
    std::vector<SCandidate> refined;
    for (const SCandidate& candidate : candidates) {
        if (int(refined.size()) == kMaxRefined ||
            candidate.remainder > candidates.front().remainder * kWorthRefining + 1e-6) {
            break;
        }
        const SRefineResult result = RefineMotion(target, live, candidate.motion, kCoarseSteps,
                                                  kCoarseDonePx, true, {}, scratch);
        refined.push_back({result.motion, 1 - result.correlation});
    }
    if (refined.empty()) {
        return {};
    }
    // A part with a symmetric recess fits as well turned by a half, a quarter or a sixth of a
    // turn; the peaks need not include the smallest such turn, so try those that are smaller.
    const SMotion best = std::min_element(refined.begin(), refined.end(),
                                          [](const SCandidate& a, const SCandidate& b) {
                                              return a.remainder < b.remainder;
                                          })
                             ->motion;
    for (double turnDeg : {180.0, 90.0, -90.0, 60.0, -60.0, 120.0, -120.0}) {
        SMotion other = best;
        other.angleRad = std::remainder(best.angleRad + turnDeg * kPi / 180, 2 * kPi);
        if (std::abs(other.angleRad) + 1e-9 < std::abs(best.angleRad)) {
            const SRefineResult result =
                RefineMotion(target, live, other, kCoarseSteps, kCoarseDonePx, true, {}, scratch);
            refined.push_back({result.motion, 1 - result.correlation});
        }
    }
    double least = refined.front().remainder;
    for (const SCandidate& candidate : refined) {
        least = std::min(least, candidate.remainder);
    }
    const SCandidate* chosen = nullptr;
    for (const SCandidate& candidate : refined) {
        if (candidate.remainder <= least * kNearlyAsGood + 1e-6 &&
            (!chosen || std::abs(candidate.motion.angleRad) < std::abs(chosen->motion.angleRad))) {
            chosen = &candidate;
        }
    }
    return chosen->motion;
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
    prepared->coarseSpectrum = PolarSpectrum(prepared->pyramid.back().image);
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
    const std::vector<SCandidate> candidates =
        CoarseCandidates(targets[coarsest].image, m_pTarget->coarseSpectrum,
                         pyramid[coarsest].image, PolarSpectrum(pyramid[coarsest].image));
    SMotion motion = ChooseMotion(m_pTarget->refine[coarsest], pyramid[coarsest].image, candidates,
                                  m_pTarget->scratch[coarsest]);
    // Below the coarsest level, what stayed put is left out: the part's motion counts, not
    // that of the background under it.
    SRefineResult refined;
    for (int level = coarsest; level >= finest; --level) {
        const bool bFinest = level == finest;
        if (level < coarsest || bFinest) {
            const SRefineLevel& target = m_pTarget->refine[level];
            const cv::Mat& image = pyramid[level].image;
            refined = RefineMotion(target, image, motion, bFinest ? kFineSteps : kMiddleSteps,
                                   bFinest ? kFineDonePx : kCoarseDonePx, bFinest,
                                   level < coarsest ? StayedDifference(target, image) : cv::Mat(),
                                   m_pTarget->scratch[level]);
            motion = refined.motion;
        }
        if (!bFinest) {
            // Shifts grow with the next finer level's pixels.
            const SPyramidLevel& from = pyramid[level];
            const SPyramidLevel& to = pyramid[level - 1];
            motion.dx *= from.scaleX / to.scaleX;
            motion.dy *= from.scaleY / to.scaleY;
        }
    }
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
    result.angleDeg = motion.angleRad * 180 / kPi;
    return result;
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
    if (seen.angleDeg <= -180) {
        seen.angleDeg += 360; // keep (-180, 180]
    }
    return seen;
}
