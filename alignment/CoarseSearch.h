#pragma once
// The first, coarse guess of the motion on a small copy of both pictures: the turn from the
// magnitude spectra in polar form (which a shift leaves alone), then the shift of the
// turned-back live picture, both by phase correlation.
#include "Motion.h"

#include <complex>
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

// The polar magnitude spectrum of a coarse level: rows are directions over the full turn,
// columns the useful frequency band. Both pictures of a pair must use the same size.
cv::Mat PolarSpectrum(const cv::Mat& coarse);

// The target's polar spectrum as the turn search takes it (transformed once per target).
cv::Mat TurnTransform(const cv::Mat& spectrum);

struct SCandidate {
    SMotion motion;   // in the coarse level's pixels
    double remainder; // 1 - normalised correlation of the pictures aligned by it
};

// The shift that goes with a given turn: phase correlation of the target and the live picture
// turned back. Both pictures are coarse levels of one size.
class CTurnShift {
public:
    CTurnShift() = default;
    explicit CTurnShift(const cv::Mat& target);
    SMotion Find(const cv::Mat& live, double angleRad) const;
    // Find for angleRad and for halfTurnRad (angleRad plus or minus half a turn) at the cost of
    // about one.
    std::pair<SMotion, SMotion> FindWithHalfTurn(const cv::Mat& live, double angleRad,
                                                 double halfTurnRad) const;

private:
    cv::Mat TurnedBackTransform(const cv::Mat& live, double angleRad) const;
    cv::Mat m_window, m_targetTransform;
    // e^(-i 2 pi u / cols) and e^(-i 2 pi v / rows): the half turn's phase factors.
    std::vector<std::complex<double>> m_columnPhases,
        m_rowPhases; // the target windowed, transformed
};

// The motions worth refining, the best first. `shifts` was made from `target`,
// `targetTransform` by TurnTransform from the target's polar spectrum.
std::vector<SCandidate> CoarseCandidates(const CTurnShift& shifts, const cv::Mat& target,
                                         const cv::Mat& targetTransform, const cv::Mat& live,
                                         const cv::Mat& liveSpectrum);
