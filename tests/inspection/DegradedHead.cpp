/*
 * Takes a rendered view of a part's head through a chain of camera effects in floating point:
 * grey, turn, blur, light gradient, noise, and last the rounding to 8 bits. Each effect is skipped
 * when its setting is zero. PatternThrough sends part 1 of a seed down the same chain, unturned
 * and with a fixed noise seed, and cuts the taught pattern from the result.
 */
#include "DegradedHead.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

cv::Mat DegradedHeadView(const SPartTruth& truth, const SHeadOptics& optics, double turnDeg,
                         std::uint64_t seed) {
    cv::Mat view, grey, work;
    RenderHeadView(truth, view);
    cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(work, CV_32F);
    if (turnDeg != 0.0) {
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(truth.headCentrePx), turnDeg, 1.0);
        cv::warpAffine(work, work, turn, work.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT);
    }
    if (optics.dBlurSigmaPx > 0)
        cv::GaussianBlur(work, work, cv::Size(), optics.dBlurSigmaPx);
    // Seed 0 is mapped to 1, so these two give the same picture. The gradient draws its direction
    // first, so switching it on also changes the noise that follows.
    cv::RNG rng(seed == 0 ? 1 : seed);
    if (optics.dGradientShare > 0) {
        // Across the head (its radius ~152 px) in a direction of the seed's choosing.
        const double direction = rng.uniform(0.0, 2.0 * CV_PI);
        const double ux = std::cos(direction) / 152.0, uy = std::sin(direction) / 152.0;
        for (int y = 0; y < work.rows; ++y) {
            float* row = work.ptr<float>(y);
            for (int x = 0; x < work.cols; ++x) {
                const double t = (x - truth.headCentrePx.x) * ux + (y - truth.headCentrePx.y) * uy;
                row[x] *= static_cast<float>(1.0 + optics.dGradientShare * t);
            }
        }
    }
    if (optics.dNoiseGrey > 0) {
        cv::Mat noise(work.size(), CV_32F);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, optics.dNoiseGrey);
        work += noise;
    }
    cv::Mat out;
    work.convertTo(out, CV_8U); // rounds and saturates
    return out;
}

SHeadPatternInput PatternThrough(const SHeadOptics& optics, std::uint32_t seed, double minScore) {
    const SPartTruth first = DrawPartTruth(seed, 1, SPartOptions());
    const cv::Mat view = DegradedHeadView(first, optics, 0.0, 7);
    const cv::Point corner(cvRound(first.headCentrePx.x) - 160,
                           cvRound(first.headCentrePx.y) - 160);
    SHeadPatternInput pattern;
    // The cut must lie inside the view, or OpenCV throws; clone gives the pattern pixels of its
    // own.
    pattern.grey = view(cv::Rect(corner, cv::Size(320, 320))).clone();
    pattern.dMinScore = minScore;
    return pattern;
}
