/*
 * Locates a pattern by searching every place once at the coarsest pyramid level, then doubling the
 * place found and checking its neighbours on each finer level. The full search uses OpenCV's
 * matchTemplate, while the refinement and the public single-place score share one correlation
 * routine, so their values can be compared. Unsuitable input leaves the match invalid before the
 * pyramid is built.
 */
#include "PatternSearch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pattern's own sums, taken once per level.
struct SPatternSums {
    // A sum of squared deviations, not divided by n. Correlation forms varP the same way, so the
    // missing divisor cancels in its quotient.
    explicit SPatternSums(const cv::Mat& pattern)
        : n(static_cast<double>(pattern.total())), sum(cv::sum(pattern)[0]),
          variance(pattern.dot(pattern) - sum * sum / n) {}
    double n, sum, variance;
};

double Correlation(const cv::Mat& picture, const cv::Mat& pattern, const SPatternSums& sums,
                   cv::Point topLeft) {
    const cv::Rect area(topLeft, pattern.size());
    if ((area & cv::Rect(0, 0, picture.cols, picture.rows)) != area)
        return 0.0;
    const cv::Mat part = picture(area);
    const double sumP = cv::sum(part)[0];
    const double varP = part.dot(part) - sumP * sumP / sums.n;
    // The limit grows with the pixel count, and it keeps a flat area from giving a zero or
    // slightly negative root.
    if (varP <= 1e-9 * sums.n || sums.variance <= 1e-9 * sums.n)
        return 0.0;
    return (part.dot(pattern) - sumP * sums.sum / sums.n) / std::sqrt(varP * sums.variance);
}

constexpr int kCoarsestPatternSide = 12; // pattern side at the coarsest level, at least
constexpr int kMaxLevels = 4;

// The best of the places within `reach` of `around` at this level.
cv::Point RefineAt(const cv::Mat& picture, const cv::Mat& pattern, cv::Point around, int reach,
                   double* bestScore) {
    cv::Point best = around;
    // Lower than a correlation can be, so the first place inside the picture is taken; ties keep
    // the earlier place.
    double bestValue = -2.0;
    const SPatternSums sums(pattern);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const cv::Point at(around.x + dx, around.y + dy);
            if (at.x < 0 || at.y < 0 || at.x + pattern.cols > picture.cols ||
                at.y + pattern.rows > picture.rows)
                continue;
            const double value = Correlation(picture, pattern, sums, at);
            if (value > bestValue) {
                bestValue = value;
                best = at;
            }
        }
    }
    *bestScore = bestValue;
    return best;
}

} // namespace

double CorrelationAt(const cv::Mat& picture, const cv::Mat& pattern, cv::Point topLeft) {
    return Correlation(picture, pattern, SPatternSums(pattern), topLeft);
}

SPatternMatch FindHeadPattern(const cv::Mat& picture, const cv::Mat& pattern) {
    SPatternMatch match;
    if (picture.empty() || pattern.empty() || picture.type() != CV_8UC1 ||
        pattern.type() != CV_8UC1 || pattern.cols < 4 || pattern.rows < 4 ||
        pattern.cols > picture.cols || pattern.rows > picture.rows)
        return match;
    cv::Scalar mean, deviation;
    cv::meanStdDev(pattern, mean, deviation);
    if (deviation[0] < 1e-3)
        return match;
    int levels = 0;
    // A shorter side of 50 gives two levels (25, then 12); below 24 there is no pyramid.
    while (levels < kMaxLevels &&
           std::min(pattern.cols, pattern.rows) >> (levels + 1) >= kCoarsestPatternSide)
        ++levels;
    std::vector<cv::Mat> pictures{picture}, patterns{pattern};
    for (int l = 0; l < levels; ++l) {
        pictures.emplace_back();
        patterns.emplace_back();
        cv::pyrDown(pictures[l], pictures[l + 1]);
        cv::pyrDown(patterns[l], patterns[l + 1]);
    }
    cv::Mat scores;
    cv::matchTemplate(pictures[levels], patterns[levels], scores, cv::TM_CCOEFF_NORMED);
    cv::patchNaNs(scores, -1.0);
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, nullptr, nullptr, &at);
    double score = 0;
    // Doubling can overshoot by one: picture 101 and pattern 50 wide halve to 51 and 25, so place
    // 26 becomes 52 although 51 is the last that fits. The reach of 1 brings it back.
    for (int l = levels - 1; l >= 0; --l)
        at = RefineAt(pictures[l], patterns[l], at * 2, 1, &score);
    // The refinement loop did not run, so the score is still unset.
    if (levels == 0)
        score = CorrelationAt(picture, pattern, at);
    match.bValid = true;
    match.topLeft = at;
    match.dScore = std::isfinite(score) ? std::clamp(score, 0.0, 1.0) * 100.0 : 0.0;
    return match;
}
