#include "HeadEdge.h"

#include "Sampling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStepPx = 0.5;      // sample spacing along a ray
constexpr float kMinStepGrey = 7.0f; // weakest grey step (per pixel) taken as an edge
constexpr double kMinRayShare = 0.5; // of the rays must find the edge
constexpr double kMaxRmsPx = 1.5;    // of the points about their circle

struct SRayEdge {
    bool bFound = false;
    double dRadius = 0;
    int nSign = 0; // +1: brighter inside
};

// Samples the ray from the band's outer end inward a pixel apart and finds the outermost strong
// step; then samples its neighbourhood half a pixel apart and places the edge where the grey
// crosses half-way between the step's two sides.
SRayEdge ScanRay(const cv::Mat& grey, cv::Point2d centre, double angle, double rOut, double rIn,
                 std::vector<float>& profile, std::vector<float>& fine) {
    SRayEdge edge;
    const double c = std::cos(angle), s = std::sin(angle);
    const int count = static_cast<int>(rOut - rIn) + 1;
    if (count < 10)
        return edge;
    profile.resize(count);
    for (int i = 0; i < count; ++i) {
        const double r = rOut - i;
        if (!SampleBilinear(grey, centre.x + r * c, centre.y + r * s, &profile[i]))
            return edge; // the ray leaves the picture: no sure outermost edge on it
    }
    float strongest = 0;
    for (int i = 1; i + 1 < count; ++i)
        strongest = std::max(strongest, std::abs(profile[i + 1] - profile[i - 1]) / 2);
    if (strongest < kMinStepGrey)
        return edge;
    const float wanted = std::max(kMinStepGrey, 0.5f * strongest);
    for (int i = 4; i + 4 < count; ++i) {
        const float a = std::abs(profile[i + 1] - profile[i - 1]) / 2;
        if (a < wanted || a < std::abs(profile[i] - profile[i - 2]) / 2 ||
            a < std::abs(profile[i + 2] - profile[i]) / 2)
            continue;
        // The step's middle to a fraction of a pixel (parabola through the slopes), then
        // samples half a pixel apart over +-4 px about it.
        const float before = std::abs(profile[i] - profile[i - 2]) / 2;
        const float after = std::abs(profile[i + 2] - profile[i]) / 2;
        const float curve = before - 2 * a + after;
        const double middle =
            i + (curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0);
        constexpr int kHalfSpan = 8;
        fine.resize(2 * kHalfSpan + 1);
        bool inside = true;
        for (int k = -kHalfSpan; k <= kHalfSpan && inside; ++k) {
            const double r = rOut - middle - k * kStepPx;
            inside = SampleBilinear(grey, centre.x + r * c, centre.y + r * s, &fine[k + kHalfSpan]);
        }
        if (!inside)
            return edge;
        double outside = 0, within = 0;
        for (int k = 3; k <= 6; ++k) {
            outside += fine[kHalfSpan - k];
            within += fine[kHalfSpan + k];
        }
        const double level = (outside + within) / 8.0;
        const double at = CrossingNear(fine, kHalfSpan - 3, kHalfSpan + 3, kHalfSpan, level);
        if (at < 0)
            continue;
        edge.bFound = true;
        edge.dRadius = rOut - middle - (at - kHalfSpan) * kStepPx;
        edge.nSign = within > outside ? 1 : -1;
        return edge;
    }
    return edge;
}

} // namespace

SHeadEdge FindHeadEdge(const cv::Mat& grey, const SCircleRegion& c0) {
    SHeadEdge result;
    if (grey.empty() || grey.type() != CV_8UC1) {
        result.strWhy = "no picture";
        return result;
    }
    if (!std::isfinite(c0.dRadius) || !std::isfinite(c0.centre.x) || !std::isfinite(c0.centre.y) ||
        c0.dRadius < 4.0) {
        result.strWhy = "head circle region is empty";
        return result;
    }
    const double band = std::max(12.0, 0.3 * c0.dRadius);
    const double rOut = c0.dRadius + band, rIn = std::max(2.0, c0.dRadius - band);
    const int rays = std::clamp(static_cast<int>(2.0 * CV_PI * c0.dRadius / 2.0), 90, 720);
    std::vector<float> profile, fine;
    std::vector<SRayEdge> edges(rays);
    std::vector<double> angles(rays);
    int positive = 0, negative = 0;
    for (int k = 0; k < rays; ++k) {
        angles[k] = 2.0 * CV_PI * k / rays;
        edges[k] = ScanRay(grey, c0.centre, angles[k], rOut, rIn, profile, fine);
        positive += edges[k].bFound && edges[k].nSign > 0;
        negative += edges[k].bFound && edges[k].nSign < 0;
    }
    // The head is either brighter or darker than its surroundings all the way round.
    const int sign = positive >= negative ? 1 : -1;
    for (int k = 0; k < rays; ++k) {
        if (edges[k].bFound && edges[k].nSign == sign) {
            result.points.emplace_back(c0.centre.x + edges[k].dRadius * std::cos(angles[k]),
                                       c0.centre.y + edges[k].dRadius * std::sin(angles[k]));
        }
    }
    if (result.points.size() < kMinRayShare * rays) {
        result.strWhy = "head edge not found";
        return result;
    }
    result.circle = FitCircle(result.points);
    if (!result.circle.bValid || result.circle.nInliers < kMinRayShare * rays ||
        result.circle.dRmsPx > kMaxRmsPx) {
        result.strWhy = "head edge is not a circle";
        return result;
    }
    result.bFound = true;
    result.dRoundnessPx = FilteredRoundness(result.points, result.circle);
    return result;
}
