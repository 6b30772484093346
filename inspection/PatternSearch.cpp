#include "PatternSearch.h"

#include "KeptPrepared.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

// The best of the places within `reach` of `around` at this level. The places' own sums come
// from the sums of the ground's rows (whole numbers, so exactly the sums a pass over each place
// would give; an integral image of the ground in doubles cost more than the few places need):
// only the product with the pattern needs a pass per place.
cv::Point RefineAt(const cv::Mat& picture, const cv::Mat& pattern, const SPatternSums& sums,
                   cv::Point around, int reach, double* bestScore) {
    cv::Point best = around;
    double bestValue = -2.0;
    const cv::Rect ground = cv::Rect(around - cv::Point(reach, reach),
                                     pattern.size() + cv::Size(2 * reach, 2 * reach)) &
                            cv::Rect(0, 0, picture.cols, picture.rows);
    if (ground.width < pattern.cols || ground.height < pattern.rows) {
        *bestScore = bestValue;
        return best;
    }
    // Per row of the ground and per column offset of a place, the sums over the place's
    // columns: the row's whole sums less the few columns left out on either side.
    const int offsets = ground.width - pattern.cols + 1;
    const int rows = ground.height;
    std::vector<std::int64_t> rowSums(static_cast<size_t>(offsets) * rows),
        rowSquares(static_cast<size_t>(offsets) * rows);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* g = picture.ptr<std::uint8_t>(ground.y + y) + ground.x;
        std::int32_t total = 0, totalSquares = 0; // at most a row of 255s: well within
        for (int x = 0; x < ground.width; ++x) {
            total += g[x];
            totalSquares += g[x] * g[x];
        }
        for (int o = 0; o < offsets; ++o) {
            std::int64_t sumRow = total, squaresRow = totalSquares;
            for (int x = 0; x < o; ++x) {
                sumRow -= g[x];
                squaresRow -= g[x] * g[x];
            }
            for (int x = o + pattern.cols; x < ground.width; ++x) {
                sumRow -= g[x];
                squaresRow -= g[x] * g[x];
            }
            rowSums[static_cast<size_t>(o) * rows + y] = sumRow;
            rowSquares[static_cast<size_t>(o) * rows + y] = squaresRow;
        }
    }
    // A place's sum over its rows, in whole numbers: exactly the sum of its pixels.
    const auto boxSum = [&](const std::vector<std::int64_t>& table, cv::Point at) {
        const int o = at.x - ground.x, y0 = at.y - ground.y;
        const std::int64_t* column = table.data() + static_cast<size_t>(o) * rows;
        std::int64_t sum = 0;
        for (int y = y0; y < y0 + pattern.rows; ++y)
            sum += column[y];
        return static_cast<double>(sum);
    };
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const cv::Point at(around.x + dx, around.y + dy);
            if (at.x < 0 || at.y < 0 || at.x + pattern.cols > picture.cols ||
                at.y + pattern.rows > picture.rows)
                continue;
            const cv::Mat part = picture(cv::Rect(at, pattern.size()));
            const double sumP = boxSum(rowSums, at);
            const double varP = boxSum(rowSquares, at) - sumP * sumP / sums.n;
            double value = 0.0;
            if (varP > 1e-9 * sums.n && sums.variance > 1e-9 * sums.n)
                value = (part.dot(pattern) - sumP * sums.sum / sums.n) /
                        std::sqrt(varP * sums.variance);
            if (value > bestValue) {
                bestValue = value;
                best = at;
            }
        }
    }
    *bestScore = bestValue;
    return best;
}

// The pattern's pyramid and sums, prepared once per pattern (so once per product) and kept for
// the parts after; the last few patterns are kept, matched by their pixels.
struct SPreparedPattern {
    std::vector<cv::Mat> levels; // [0] is a copy of the pattern
    std::vector<SPatternSums> sums;
    bool bFlat = false;
};

std::shared_ptr<const SPreparedPattern> Prepare(const cv::Mat& pattern) {
    auto prepared = std::make_shared<SPreparedPattern>();
    cv::Scalar mean, deviation;
    cv::meanStdDev(pattern, mean, deviation);
    prepared->bFlat = deviation[0] < 1e-3;
    int levels = 0;
    while (levels < kMaxLevels &&
           std::min(pattern.cols, pattern.rows) >> (levels + 1) >= kCoarsestPatternSide)
        ++levels;
    prepared->levels.push_back(pattern.clone());
    for (int l = 0; l < levels; ++l) {
        prepared->levels.emplace_back();
        cv::pyrDown(prepared->levels[l], prepared->levels[l + 1]);
    }
    for (const cv::Mat& level : prepared->levels)
        prepared->sums.emplace_back(level);
    return prepared;
}

std::shared_ptr<const SPreparedPattern> PreparedPattern(const cv::Mat& pattern) {
    static CKeptPrepared<SPreparedPattern> kept;
    return kept.Find([&](const SPreparedPattern& p) { return SamePixels(p.levels[0], pattern); },
                     [&] { return Prepare(pattern); });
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
    const std::shared_ptr<const SPreparedPattern> prepared = PreparedPattern(pattern);
    if (prepared->bFlat)
        return match;
    const int levels = static_cast<int>(prepared->levels.size()) - 1;
    const std::vector<cv::Mat>& patterns = prepared->levels;
    std::vector<cv::Mat> pictures{picture};
    for (int l = 0; l < levels; ++l) {
        pictures.emplace_back();
        cv::pyrDown(pictures[l], pictures[l + 1]);
    }
    cv::Mat scores;
    cv::matchTemplate(pictures[levels], patterns[levels], scores, cv::TM_CCOEFF_NORMED);
    cv::patchNaNs(scores, -1.0);
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, nullptr, nullptr, &at);
    double score = 0;
    for (int l = levels - 1; l >= 0; --l)
        at = RefineAt(pictures[l], patterns[l], prepared->sums[l], at * 2, 1, &score);
    if (levels == 0)
        score = Correlation(picture, pattern, prepared->sums[0], at);
    match.bValid = true;
    match.topLeft = at;
    match.dScore = std::isfinite(score) ? std::clamp(score, 0.0, 1.0) * 100.0 : 0.0;
    return match;
}
