#include "HeadEdge.h"

#include "InspectReasons.h"
#include "KeptPrepared.h"
#include "Sampling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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
constexpr double kStepPx = 0.5; // sample spacing along a ray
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
    int nSamples = 0; // per ray, kStepPx apart from rOut inward
};

// Where each sample of the unrolled band reads the picture: one row per ray (angle
// 2 pi k / rays), samples kStepPx apart from rOut inward; the pixel's offset and the bilinear
// weights, or outside the picture. They depend only on the band and the picture's size (the
// head's region is set per product), so they are worked out once and kept for the parts after.
struct SBandPlaces {
    SBand band;
    int nRays = 0, nCols = 0, nRows = 0;
    size_t nStride = 0;
    std::vector<int> offsets;     // rays x samples
    std::vector<float> fxs, fys;  // the same
    std::vector<std::uint8_t> inside;
};

std::shared_ptr<const SBandPlaces> ComputeBandPlaces(const cv::Mat& grey, const SBand& band,
                                                     int rays) {
    auto places = std::make_shared<SBandPlaces>();
    places->band = band;
    places->nRays = rays;
    places->nCols = grey.cols;
    places->nRows = grey.rows;
    places->nStride = grey.step[0];
    const int n = band.nSamples;
    const size_t total = static_cast<size_t>(rays) * n;
    places->offsets.resize(total);
    places->fxs.resize(total);
    places->fys.resize(total);
    places->inside.resize(total);
    const double lastX = grey.cols - 1, lastY = grey.rows - 1;
    const int maxX0 = std::max(0, grey.cols - 2), maxY0 = std::max(0, grey.rows - 2);
    const int stride = static_cast<int>(grey.step[0]);
    for (int k = 0; k < rays; ++k) {
        const double angle = 2.0 * CV_PI * k / rays;
        const double c = std::cos(angle), s = std::sin(angle);
        const size_t first = static_cast<size_t>(k) * n;
        for (int i = 0; i < n; ++i) {
            const double r = band.rOut - i * kStepPx;
            const double x = band.centre.x + r * c, y = band.centre.y + r * s;
            const bool in = x >= 0.0 && y >= 0.0 && x <= lastX && y <= lastY;
            const double cx = in ? x : 0.0, cy = in ? y : 0.0;
            const int x0 = std::min(static_cast<int>(cx), maxX0);
            const int y0 = std::min(static_cast<int>(cy), maxY0);
            places->inside[first + i] = in;
            places->fxs[first + i] = static_cast<float>(cx - x0);
            places->fys[first + i] = static_cast<float>(cy - y0);
            places->offsets[first + i] = y0 * stride + x0;
        }
    }
    return places;
}

std::shared_ptr<const SBandPlaces> BandPlaces(const cv::Mat& grey, const SBand& band, int rays) {
    static CKeptPrepared<SBandPlaces> kept;
    const auto same = [&](const SBandPlaces& p) {
        return p.nRays == rays && p.nCols == grey.cols && p.nRows == grey.rows &&
               p.nStride == grey.step[0] && p.band.centre == band.centre &&
               p.band.rOut == band.rOut && p.band.rIn == band.rIn &&
               p.band.nSamples == band.nSamples;
    };
    // A band of the usual size holds some 100 000 samples; one far larger (a region much too
    // large for the head) is not kept, so a few such parts cannot hold on to much memory.
    constexpr size_t kMaxKeptSamples = size_t(1) << 20;
    return kept.Find(
        same, [&] { return ComputeBandPlaces(grey, band, rays); },
        [](const SBandPlaces& p) { return p.offsets.size() <= kMaxKeptSamples; });
}

// The band unrolled (see SBandPlaces), NaN where the picture ends; bilinear, as
// SampleBilinear. Plain loops rather than OpenCV's parallel remap: the station judges a part on
// one thread beside other work, and waiting for a busy pool costs more than the loop.
cv::Mat PolarBand(const cv::Mat& grey, const SBand& band, int rays) {
    const std::shared_ptr<const SBandPlaces> places = BandPlaces(grey, band, rays);
    cv::Mat polar(rays, band.nSamples, CV_32F);
    const float nan = std::nanf("");
    const int n = band.nSamples;
    const int stepX = grey.cols > 1 ? 1 : 0;
    const int stride = static_cast<int>(grey.step[0]), nextRow = grey.rows > 1 ? stride : 0;
    for (int k = 0; k < rays; ++k) {
        const size_t first = static_cast<size_t>(k) * n;
        const int* offsets = places->offsets.data() + first;
        const float* fxs = places->fxs.data() + first;
        const float* fys = places->fys.data() + first;
        const std::uint8_t* inside = places->inside.data() + first;
        float* row = polar.ptr<float>(k);
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* r0 = grey.data + offsets[i];
            const std::uint8_t* r1 = r0 + nextRow;
            const float top = r0[0] + (r0[stepX] - r0[0]) * fxs[i];
            const float bottom = r1[0] + (r1[stepX] - r1[0]) * fxs[i];
            row[i] = inside[i] ? top + (bottom - top) * fys[i] : nan;
        }
    }
    return polar;
}

// Filters the unrolled band: `along` across each ray's samples (a correlation, as OpenCV's
// filters do), `across` over neighbouring rays (the turn wraps round). Samples the kernel
// would take from beyond a ray's ends are NaN. Plain loops over contiguous rows, tap by tap
// (the compiler vectorises them); a per-tap call on column ranges cost more in its
// iteration over the rows than in the sums.
cv::Mat FilterBand(const cv::Mat& polar, const std::vector<float>& along,
                   const std::vector<float>& across) {
    const int rays = polar.rows, samples = polar.cols;
    const int halfAlong = static_cast<int>(along.size() / 2);
    const int halfAcross = static_cast<int>(across.size() / 2);
    const int count = samples - 2 * halfAlong;
    const float nan = std::nanf("");
    // New Mats are continuous: filled directly (assigning a scalar takes a slow general path).
    cv::Mat rowwise(rays, samples, CV_32F);
    std::fill_n(rowwise.ptr<float>(), rowwise.total(), nan);
    if (count <= 0)
        return rowwise;
    const int taps = static_cast<int>(along.size());
    for (int k = 0; k < rays; ++k) {
        const float* in = polar.ptr<float>(k);
        float* out = rowwise.ptr<float>(k) + halfAlong;
        std::fill(out, out + count, 0.0f);
        for (int j = 0; j < taps; ++j) {
            const float w = along[j];
            const float* src = in + j;
            for (int i = 0; i < count; ++i)
                out[i] = src[i] * w + out[i];
        }
    }
    if (halfAcross == 0)
        return rowwise;
    cv::Mat filtered(rays, samples, CV_32F);
    std::fill_n(filtered.ptr<float>(), filtered.total(), 0.0f);
    for (int k = 0; k < rays; ++k) {
        float* out = filtered.ptr<float>(k);
        for (int j = -halfAcross; j <= halfAcross; ++j) {
            // Ray k takes ray k + j, round the turn.
            const float w = across[j + halfAcross];
            const float* src = rowwise.ptr<float>(((k + j) % rays + rays) % rays);
            for (int i = 0; i < samples; ++i)
                out[i] = src[i] * w + out[i];
        }
    }
    return filtered;
}

// Triangular weights over 2 half + 1 neighbours.
std::vector<float> Triangle(int half) {
    std::vector<float> weights(2 * half + 1);
    for (int j = -half; j <= half; ++j)
        weights[j + half] = static_cast<float>(half + 1 - std::abs(j)) /
                            static_cast<float>((half + 1) * (half + 1));
    return weights;
}

// Negated for sepFilter2D, which correlates: the result is the grey's rise inward.
std::vector<float> InwardRise(double sigmaPx) {
    std::vector<float> kernel = DerivativeKernel(sigmaPx, kStepPx);
    for (float& w : kernel)
        w = -w;
    return kernel;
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
    if (best < 0)
        return radius;
    // A parabola through the logarithm (a Gaussian), weighted by the slope, over the peak's top:
    // as far either side as the outer flank takes to fall to 80 % (the outer flank faces the
    // even background; the inner one may carry the shoulder of the head's next ring). The
    // profile's small bumps average out over it.
    int reach = 1;
    while (best + reach + 1 + half < bins && best - reach - 1 >= half &&
           slopes[best + reach + 1] >= 0.8f * strongest)
        ++reach;
    reach = std::max(reach, 2);
    if (best - reach < half || best + reach + half >= bins)
        return radius;
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d right(0, 0, 0);
    for (int i = best - reach; i <= best + reach; ++i) {
        if (!(slopes[i] > 0))
            return radius;
        const double x = (i - best) * kBinPx, w = double(slopes[i]) * slopes[i];
        const cv::Vec3d row(1.0, x, x * x);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                normal(r, c) += w * row[r] * row[c];
            right[r] += w * row[r] * std::log(slopes[i]);
        }
    }
    cv::Vec3d fit;
    if (!cv::solve(normal, right, fit, cv::DECOMP_CHOLESKY) || !(fit[2] < 0))
        return radius;
    const double vertex = std::clamp(-fit[1] / (2 * fit[2]), -reach * kBinPx, reach * kBinPx);
    return from + (best + 0.5) * kBinPx + vertex;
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
        result.strWhy = reason::kHeadCircleEmpty;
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
        result.strWhy = reason::kHeadCircleOutside;
        return result;
    }
    ring.nSamples = static_cast<int>((ring.rOut - ring.rIn) / kStepPx) + 1;
    const std::vector<float> findKernel = InwardRise(kFindSigmaPx);
    const std::vector<float> placeKernel = InwardRise(kPlaceSigmaPx);
    const int margin = static_cast<int>(findKernel.size() / 2);
    if (ring.nSamples < 2 * margin + 8) {
        result.strWhy = reason::kHeadCircleEmpty;
        return result;
    }
    const int rays =
        static_cast<int>(std::clamp(std::round(2.0 * CV_PI * c0.dRadius / 2.0), 90.0, 720.0));
    const cv::Mat polar = PolarBand(grey, ring, rays);
    const cv::Mat find = FilterBand(polar, findKernel, Triangle(kAcrossRays));
    // Only rays wholly in the picture (their filtered samples are numbers) have a sure
    // outermost edge. Their noise, and their typical strongest step on each side.
    std::vector<char> usable(rays, 0);
    std::vector<float> all, risingPeaks, fallingPeaks;
    for (int k = 0; k < rays; ++k) {
        const float* d = find.ptr<float>(k);
        bool numbers = true;
        float rising = 0, falling = 0;
        for (int i = margin; i + margin < ring.nSamples && numbers; ++i) {
            numbers = !std::isnan(d[i]);
            rising = std::max(rising, d[i]);
            falling = std::max(falling, -d[i]);
        }
        if (!numbers)
            continue;
        usable[k] = 1;
        if (k % 4 == 0) {
            for (int i = margin; i + margin < ring.nSamples; i += 2)
                all.push_back(std::abs(d[i]));
        }
        risingPeaks.push_back(rising);
        fallingPeaks.push_back(falling);
    }
    if (risingPeaks.size() < kMinRayShare * rays) {
        result.strWhy = reason::kHeadCircleOutside;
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
    const int pastCrossing = static_cast<int>(std::lround(kPastCrossingPx / kStepPx));
    const int outside = static_cast<int>(kPlaceOutsidePx / kStepPx);
    const int inside = static_cast<int>(kPlaceInsidePx / kStepPx);
    const int placeHalf = static_cast<int>(placeKernel.size() / 2);
    const int placeMargin = placeHalf + 1;
    std::vector<float> placed(ring.nSamples);
    float* p = placed.data();
    for (int k = 0; k < rays; ++k) {
        if (!usable[k])
            continue;
        const float* d = find.ptr<float>(k);
        const float* samples = polar.ptr<float>(k);
        // Where the derivative first reaches the threshold from outside: the outermost step on
        // the head's side (a local peak would miss the rim when it blurs into the brighter ring
        // inside it and leaves only a shoulder). Placed at the narrow derivative's peak near it,
        // to a fraction of a sample by a parabola through the log of the peak's three samples
        // (exact for a blurred step).
        for (int i = margin; i + margin < ring.nSamples; ++i) {
            if (sign * d[i] < wanted)
                continue;
            const int from = std::max(placeMargin, i + pastCrossing - outside);
            const int to = std::min(ring.nSamples - placeMargin - 1, i + pastCrossing + inside);
            // The narrow derivative only where it is looked at (the taps in the order the
            // band's filter would take them).
            for (int j = from; j <= to; ++j) {
                float sum = 0.0f;
                for (size_t t = 0; t < placeKernel.size(); ++t)
                    sum = samples[j - placeHalf + static_cast<int>(t)] * placeKernel[t] + sum;
                p[j] = sum;
            }
            int best = -1;
            float strongest = 0;
            for (int j = from; j <= to; ++j) {
                if (sign * p[j] > strongest) {
                    strongest = sign * p[j];
                    best = j;
                }
            }
            if (best <= from || best >= to)
                break;
            const double before = sign * p[best - 1], after = sign * p[best + 1];
            double offset = 0;
            if (before > 0 && after > 0) {
                const double lb = std::log(before), lp = std::log(strongest), la = std::log(after);
                const double curve = lb - 2 * lp + la;
                if (curve < 0)
                    offset = std::clamp(0.5 * (lb - la) / curve, -0.5, 0.5);
            }
            const double radius = ring.rOut - (best + offset) * kStepPx;
            const double angle = 2.0 * CV_PI * k / rays;
            result.points.emplace_back(c0.centre.x + radius * std::cos(angle),
                                       c0.centre.y + radius * std::sin(angle));
            break;
        }
    }
    if (result.points.size() < kMinRayShare * rays) {
        result.strWhy = reason::kHeadEdgeNotFound;
        return result;
    }
    result.circle = FitCircle(result.points);
    if (!result.circle.bValid || result.circle.nInliers < kMinRayShare * rays ||
        result.circle.dRmsPx > kMaxRmsPx || result.circle.dRadius > 2.0 * ring.rOut) {
        result.strWhy = reason::kHeadEdgeNotCircle;
        return result;
    }
    result.circle.dRadius =
        RadiusFromProfile(grey, result.circle.centre, result.circle.dRadius, sign);
    result.bFound = true;
    result.dRoundnessPx = FilteredRoundness(result.points, result.circle);
    return result;
}
