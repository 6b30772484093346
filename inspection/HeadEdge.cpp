#include "HeadEdge.h"

#include "Sampling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinRayShare = 0.5; // of the rays must find the edge
constexpr double kMaxRmsPx = 1.5;    // of the points about their circle
// The smoothed derivative that finds the edge on a ray: a Gaussian of this spread along the ray
// and the neighbouring rays averaged in (they lie ~1.3 px apart on a head of the usual size), so
// pixel noise rarely reaches the threshold.
constexpr double kFindSigmaPx = 2.0;
constexpr int kAcrossRays = 4;
// The derivative that places it: narrow, so the rim's shading a few pixels inside does not pull.
constexpr double kPlaceSigmaPx = 0.7;
constexpr double kFineStepPx = 0.25; // sample spacing when placing the edge
// Samples from this far outside the found step to this far inside it (the head's own rings lie
// further in).
constexpr double kPastCrossingPx = 1.5; // the step's middle, about, past the threshold's crossing
constexpr double kPlaceOutsidePx = 4.0;
constexpr double kPlaceInsidePx = 3.5;
constexpr double kNoiseFactor = 4.0;    // threshold over the derivative's noise (robust sigma)
constexpr double kShareOfTypical = 0.4; // threshold over the typical ray's strongest step
constexpr float kMinStepGrey = 3.0f;    // per pixel, whatever the noise

// A Gaussian derivative kernel (sum of k * w[k] is -1: a unit step gives a unit peak).
std::vector<float> DerivativeKernel(double sigma, double spacing) {
    const int half = static_cast<int>(std::ceil(3.0 * sigma / spacing));
    std::vector<float> kernel(2 * half + 1);
    double moment = 0;
    for (int k = -half; k <= half; ++k) {
        const double x = k * spacing;
        kernel[k + half] = static_cast<float>(-x * std::exp(-x * x / (2 * sigma * sigma)));
        moment += k * kernel[k + half];
    }
    // Scaled to grey per pixel of the ray.
    for (float& w : kernel)
        w = static_cast<float>(w / (-moment * spacing));
    return kernel;
}

// The derivative of `profile` at sample i, positive where the grey rises with the index.
inline float DerivativeAt(const std::vector<float>& profile, const std::vector<float>& kernel,
                          int i) {
    const int half = static_cast<int>(kernel.size() / 2);
    float sum = 0;
    for (int k = -half; k <= half; ++k)
        sum -= kernel[k + half] * profile[i + k];
    return sum;
}

double Median(std::vector<float> values) {
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    return values[middle];
}

struct SBand {
    cv::Point2d centre;
    double rOut = 0, rIn = 0;
    int nSamples = 0; // per ray, a pixel apart from rOut inward
};

// Samples every ray a pixel apart (NaN outside the picture) and averages each sample with the
// same sample of the neighbouring rays (triangular weights over 2 kAcrossRays + 1 rays).
std::vector<std::vector<float>> SampleRays(const cv::Mat& grey, const SBand& band,
                                           const std::vector<double>& angles) {
    const int rays = static_cast<int>(angles.size());
    std::vector<std::vector<float>> raw(rays, std::vector<float>(band.nSamples));
    for (int k = 0; k < rays; ++k) {
        const double c = std::cos(angles[k]), s = std::sin(angles[k]);
        for (int i = 0; i < band.nSamples; ++i) {
            const double r = band.rOut - i;
            if (!SampleBilinear(grey, band.centre.x + r * c, band.centre.y + r * s, &raw[k][i]))
                raw[k][i] = std::nanf("");
        }
    }
    std::vector<std::vector<float>> averaged(rays, std::vector<float>(band.nSamples, 0.0f));
    for (int k = 0; k < rays; ++k) {
        for (int j = -kAcrossRays; j <= kAcrossRays; ++j) {
            const float w = static_cast<float>(kAcrossRays + 1 - std::abs(j)) /
                            static_cast<float>((kAcrossRays + 1) * (kAcrossRays + 1));
            const std::vector<float>& from = raw[(k + j + rays) % rays];
            for (int i = 0; i < band.nSamples; ++i)
                averaged[k][i] += w * from[i];
        }
    }
    return averaged;
}

// Places the edge found near sample `found` of a ray: the peak of a narrow derivative of samples
// a quarter pixel apart, to a fraction of a sample by a parabola through the log of the peak's
// three samples (exact for a blurred step). -1 when the ray leaves the picture there.
double PlaceEdge(const cv::Mat& grey, const SBand& band, double angle, double found, int sign,
                 const std::vector<float>& kernel, std::vector<float>& fine) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Across the ray two more samples 0.7 px to each side, for less noise.
    const double ax = -s * 0.7, ay = c * 0.7;
    const int half = static_cast<int>(kernel.size() / 2);
    const int outside = static_cast<int>(kPlaceOutsidePx / kFineStepPx) + half;
    const int inside = static_cast<int>(kPlaceInsidePx / kFineStepPx) + half;
    fine.resize(outside + inside + 1);
    const double middle = band.rOut - found;
    for (int k = -outside; k <= inside; ++k) {
        const double r = middle - k * kFineStepPx;
        const double x = band.centre.x + r * c, y = band.centre.y + r * s;
        float a = 0, b = 0, d = 0;
        if (!SampleBilinear(grey, x, y, &a) || !SampleBilinear(grey, x + ax, y + ay, &b) ||
            !SampleBilinear(grey, x - ax, y - ay, &d))
            return -1.0;
        fine[k + outside] = (a + b + d) / 3;
    }
    int best = -1;
    float strongest = 0;
    std::vector<float> slopes(fine.size(), 0.0f);
    for (int k = half; k + half < static_cast<int>(fine.size()); ++k) {
        slopes[k] = sign * DerivativeAt(fine, kernel, k);
        if (slopes[k] > strongest) {
            strongest = slopes[k];
            best = k;
        }
    }
    if (best <= half || best + half + 1 >= static_cast<int>(fine.size()))
        return -1.0;
    const double before = slopes[best - 1], peak = slopes[best], after = slopes[best + 1];
    double offset = 0;
    if (before > 0 && after > 0) {
        const double lb = std::log(before), lp = std::log(peak), la = std::log(after);
        const double curve = lb - 2 * lp + la;
        if (curve < 0)
            offset = std::clamp(0.5 * (lb - la) / curve, -0.5, 0.5);
    }
    // Index grows inward: the radius falls with it.
    return middle - (best - outside + offset) * kFineStepPx;
}

// The edge's radius from the mean radial profile about the fitted centre: every pixel of a band
// about the circle binned by its distance from the centre, so the noise of single rays (which
// pulls each ray's peak towards the brighter side) and a linear light gradient (which cancels
// round the turn) drop out. The edge is the peak of the profile's derivative nearest `radius`;
// `radius` itself when no clear peak lies within 2 px of it.
double RadiusFromProfile(const cv::Mat& grey, cv::Point2d centre, double radius, int sign) {
    constexpr double kBinPx = 0.125, kReachPx = 6.0;
    const int bins = static_cast<int>(2 * kReachPx / kBinPx);
    const double from = radius - kReachPx;
    std::vector<double> sums(bins, 0.0), counts(bins, 0.0);
    const double outer = radius + kReachPx, inner = std::max(0.0, from);
    const int top = std::max(0, cvFloor(centre.y - outer));
    const int bottom = std::min(grey.rows - 1, cvCeil(centre.y + outer));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y - centre.y;
        const double spanOuter = outer * outer - dy * dy;
        if (spanOuter <= 0)
            continue;
        const double reachOuter = std::sqrt(spanOuter);
        const double spanInner = inner * inner - dy * dy;
        const double reachInner = spanInner > 0 ? std::sqrt(spanInner) : 0.0;
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        // Both arcs of the row: left and right of the centre.
        for (int side = -1; side <= 1; side += 2) {
            const double near = centre.x + side * reachInner, far = centre.x + side * reachOuter;
            const int x0 = std::max(0, cvFloor(std::min(near, far)));
            const int x1 = std::min(grey.cols - 1, cvCeil(std::max(near, far)));
            for (int x = x0; x <= x1; ++x) {
                const double dx = x - centre.x;
                if ((side < 0) != (dx < 0))
                    continue;
                const int bin = static_cast<int>((std::sqrt(dx * dx + dy * dy) - from) / kBinPx);
                if (bin < 0 || bin >= bins)
                    continue;
                sums[bin] += row[x];
                counts[bin] += 1;
            }
        }
    }
    std::vector<float> profile(bins);
    for (int i = 0; i < bins; ++i) {
        if (counts[i] < 8)
            return radius; // the band is not all in the picture: the rays' fit stands
        profile[i] = static_cast<float>(sums[i] / counts[i]);
    }
    // Smoothed by a Gaussian of half a pixel (the bins' own noise), then differentiated
    // towards the centre.
    const std::vector<float> kernel = DerivativeKernel(0.5, kBinPx);
    const int half = static_cast<int>(kernel.size() / 2);
    int best = -1;
    float strongest = 0;
    std::vector<float> slopes(bins, 0.0f);
    const int lowest = std::max(half + 1, static_cast<int>((kReachPx - 2.0) / kBinPx));
    const int highest = std::min(bins - half - 2, static_cast<int>((kReachPx + 2.0) / kBinPx));
    for (int i = half; i + half < bins; ++i)
        slopes[i] = -sign * DerivativeAt(profile, kernel, i);
    for (int i = lowest; i <= highest; ++i) {
        if (slopes[i] > strongest && slopes[i] >= slopes[i - 1] && slopes[i] >= slopes[i + 1]) {
            strongest = slopes[i];
            best = i;
        }
    }
    if (best < 0 || slopes[best - 1] <= 0 || slopes[best + 1] <= 0)
        return radius;
    const double lb = std::log(slopes[best - 1]), lp = std::log(slopes[best]);
    const double la = std::log(slopes[best + 1]);
    const double curve = lb - 2 * lp + la;
    const double offset = curve < 0 ? std::clamp(0.5 * (lb - la) / curve, -0.5, 0.5) : 0.0;
    return from + (best + 0.5 + offset) * kBinPx;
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
    // A band that cannot meet the picture is refused before anything is sampled, so a region of
    // any size costs no more than one as large as the picture.
    const double diagonal = std::hypot(grey.cols, grey.rows);
    const double band = std::max(12.0, 0.3 * c0.dRadius);
    SBand ring;
    ring.centre = c0.centre;
    ring.rOut = c0.dRadius + band;
    ring.rIn = std::max(2.0, c0.dRadius - band);
    const double nearestX = std::clamp(c0.centre.x, 0.0, grey.cols - 1.0);
    const double nearestY = std::clamp(c0.centre.y, 0.0, grey.rows - 1.0);
    const double toPicture = std::hypot(c0.centre.x - nearestX, c0.centre.y - nearestY);
    if (ring.rOut > 4.0 * diagonal || toPicture > ring.rOut || ring.rIn > toPicture + diagonal) {
        result.strWhy = "head circle region outside the picture";
        return result;
    }
    ring.nSamples = static_cast<int>(ring.rOut - ring.rIn) + 1;
    const std::vector<float> findKernel = DerivativeKernel(kFindSigmaPx, 1.0);
    const int margin = static_cast<int>(findKernel.size() / 2);
    if (ring.nSamples < 2 * margin + 4) {
        result.strWhy = "head circle region is empty";
        return result;
    }
    const int rays =
        static_cast<int>(std::clamp(std::round(2.0 * CV_PI * c0.dRadius / 2.0), 90.0, 720.0));
    std::vector<double> angles(rays);
    for (int k = 0; k < rays; ++k)
        angles[k] = 2.0 * CV_PI * k / rays;
    const std::vector<std::vector<float>> profiles = SampleRays(grey, ring, angles);
    // The derivative inward along every ray that lies wholly in the picture (only those have a
    // sure outermost edge), its noise and its typical strongest step on each side.
    std::vector<std::vector<float>> slopes(rays);
    std::vector<float> all, risingPeaks, fallingPeaks;
    for (int k = 0; k < rays; ++k) {
        const std::vector<float>& p = profiles[k];
        if (std::any_of(p.begin(), p.end(), [](float v) { return std::isnan(v); }))
            continue;
        slopes[k].assign(ring.nSamples, 0.0f);
        float rising = 0, falling = 0;
        for (int i = margin; i + margin < ring.nSamples; ++i) {
            const float d = DerivativeAt(p, findKernel, i);
            slopes[k][i] = d;
            rising = std::max(rising, d);
            falling = std::max(falling, -d);
            if (k % 4 == 0)
                all.push_back(std::abs(d));
        }
        risingPeaks.push_back(rising);
        fallingPeaks.push_back(falling);
    }
    if (risingPeaks.size() < kMinRayShare * rays) {
        result.strWhy = "head circle region outside the picture";
        return result;
    }
    // The head is either brighter or darker than its surroundings all the way round: the side
    // whose typical ray holds the stronger step.
    const double typicalRising = Median(risingPeaks), typicalFalling = Median(fallingPeaks);
    const int sign = typicalRising >= typicalFalling ? 1 : -1;
    const double typical = std::max(typicalRising, typicalFalling);
    // Most samples lie on flat grey: the median absolute derivative is the noise's.
    const double noise = 1.4826 * Median(all);
    const double wanted = std::max(
        {static_cast<double>(kMinStepGrey), kNoiseFactor * noise, kShareOfTypical * typical});
    const std::vector<float> placeKernel = DerivativeKernel(kPlaceSigmaPx, kFineStepPx);
    std::vector<float> fine;
    for (int k = 0; k < rays; ++k) {
        if (slopes[k].empty())
            continue;
        const std::vector<float>& d = slopes[k];
        // Where the derivative first reaches the threshold from outside: the outermost step on
        // the head's side (a local peak would miss the rim when it blurs into the brighter ring
        // inside it and leaves only a shoulder).
        for (int i = margin; i + margin < ring.nSamples; ++i) {
            if (sign * d[i] < wanted)
                continue;
            const double radius =
                PlaceEdge(grey, ring, angles[k], i + kPastCrossingPx, sign, placeKernel, fine);
            if (radius > 0)
                result.points.emplace_back(c0.centre.x + radius * std::cos(angles[k]),
                                           c0.centre.y + radius * std::sin(angles[k]));
            break;
        }
    }
    if (result.points.size() < kMinRayShare * rays) {
        result.strWhy = "head edge not found";
        return result;
    }
    result.circle = FitCircle(result.points);
    if (!result.circle.bValid || result.circle.nInliers < kMinRayShare * rays ||
        result.circle.dRmsPx > kMaxRmsPx || result.circle.dRadius > 2.0 * ring.rOut) {
        result.strWhy = "head edge is not a circle";
        return result;
    }
    result.circle.dRadius =
        RadiusFromProfile(grey, result.circle.centre, result.circle.dRadius, sign);
    result.bFound = true;
    result.dRoundnessPx = FilteredRoundness(result.points, result.circle);
    return result;
}
