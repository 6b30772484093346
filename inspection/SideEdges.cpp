#include "SideEdges.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLevelSamples = 5;
constexpr float kMinStepGrey = 20.0f;

float Median(float* values, int count) {
    for (int i = 1; i < count; ++i) { // a handful of values: insertion sort
        const float value = values[i];
        int j = i;
        for (; j > 0 && values[j - 1] > value; --j)
            values[j] = values[j - 1];
        values[j] = value;
    }
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// Median of up to five samples starting `offset` beyond index `c` in direction `dir`, not past
// `limit` in that direction; NaN for fewer than three.
float SideLevel(const std::uint8_t* line, int size, int c, int dir, int offset, int limit) {
    float values[kLevelSamples];
    int count = 0;
    for (int k = 0; k < kLevelSamples; ++k) {
        const int i = c + dir * (offset + k);
        if (i < 0 || i >= size || (dir > 0 ? i > limit : i < limit))
            break;
        values[count++] = line[i];
    }
    return count >= 3 ? Median(values, count) : std::nanf("");
}

bool WindowFits(int size, int c, int halfWindow) {
    return c - halfWindow >= 0 && c + halfWindow < size;
}

} // namespace

SEdgeLevels EdgeLevels(const std::uint8_t* line, int size, double crossing, int step, int limit,
                       int halfWindow) {
    SEdgeLevels levels;
    const int c = static_cast<int>(std::lround(crossing));
    const int outside = step > 0 ? -1 : size; // the side scanned from has no limit
    levels.fFrom = SideLevel(line, size, c, -step, halfWindow + 1, outside);
    levels.fTo = SideLevel(line, size, c, step, halfWindow + 1, limit);
    levels.bValid = !std::isnan(levels.fFrom) && !std::isnan(levels.fTo) &&
                    std::abs(levels.fFrom - levels.fTo) >= kMinStepGrey;
    return levels;
}

double AreaEdge(const std::uint8_t* line, int size, double crossing, int step,
                const SEdgeLevels& levels, int halfWindow) {
    const int c = static_cast<int>(std::lround(crossing));
    if (!levels.bValid || !WindowFits(size, c, halfWindow) ||
        std::abs(levels.fFrom - levels.fTo) < kMinStepGrey)
        return crossing;
    const float scale = 1.0f / (levels.fFrom - levels.fTo);
    float share = 0;
    for (int i = c - halfWindow; i <= c + halfWindow; ++i)
        share += (line[i] - levels.fTo) * scale;
    // Sample i covers [i - 0.5, i + 0.5]; the first level fills the window up to the edge.
    const double edge = step > 0 ? c - halfWindow - 0.5 + share : c + halfWindow + 0.5 - share;
    return std::abs(edge - crossing) <= halfWindow - 1 ? edge : crossing;
}

double EdgeSpread(const std::uint8_t* line, int size, double edge, int step,
                  const SEdgeLevels& levels, int halfWindow) {
    const int c = static_cast<int>(std::lround(edge));
    if (!levels.bValid || !WindowFits(size, c, halfWindow))
        return std::nan("");
    const double scale = 1.0 / (levels.fFrom - levels.fTo);
    double weight = 0, moment = 0;
    for (int i = c - halfWindow; i < c + halfWindow; ++i) {
        // The share of the first level falls by d between samples i and i + 1, about i + 0.5.
        const double d = step * (line[i] - line[i + 1]) * scale;
        const double x = i + 0.5 - edge;
        weight += d;
        moment += d * x * x;
    }
    return weight > 0.5 ? moment / weight : std::nan("");
}

double RefinedEdge(const std::uint8_t* line, int size, double crossing, int step, int limit) {
    if (crossing < 0)
        return crossing;
    return AreaEdge(line, size, crossing, step, EdgeLevels(line, size, crossing, step, limit));
}
