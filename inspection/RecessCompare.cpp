// The recess compared with the taught pattern's (broken pin): the taught recess prepared once
// per pattern, the live patch turned and scaled onto it, the share of it the live one misses.
#include "Recess.h"

#include "InspectReasons.h"
#include "KeptPrepared.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kSmoothSigmaPx = 2.0; // of the patches compared

// Takes the least-squares plane of grey over the disc out of a float patch (its mean stays).
void RemoveTilt(cv::Mat& patch, const cv::Mat& disc) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sv = 0, sxv = 0, syv = 0;
    const double cx = (patch.cols - 1) / 2.0, cy = (patch.rows - 1) / 2.0;
    for (int y = 0; y < patch.rows; ++y) {
        const float* p = patch.ptr<float>(y);
        const std::uint8_t* d = disc.ptr<std::uint8_t>(y);
        for (int x = 0; x < patch.cols; ++x) {
            if (!d[x])
                continue;
            const double u = x - cx, v = y - cy;
            n += 1;
            sx += u;
            sy += v;
            sxx += u * u;
            syy += v * v;
            sxy += u * v;
            sv += p[x];
            sxv += u * p[x];
            syv += v * p[x];
        }
    }
    cv::Vec3d plane;
    if (n < 3 || !cv::solve(cv::Matx33d(n, sx, sy, sx, sxx, sxy, sy, sxy, syy),
                            cv::Vec3d(sv, sxv, syv), plane, cv::DECOMP_CHOLESKY))
        return;
    for (int y = 0; y < patch.rows; ++y) {
        float* p = patch.ptr<float>(y);
        for (int x = 0; x < patch.cols; ++x)
            p[x] -= static_cast<float>(plane[1] * (x - cx) + plane[2] * (y - cy));
    }
}

// The angular signature of a patch: its grey on a polar grid about the patch centre (rows:
// radii out to `radius`, columns: a degree apart), each ring less its mean and weighted by its
// radius, transformed along the turn.
cv::Mat SignatureSpectrum(const cv::Mat& patch, double radius) {
    constexpr int kRings = 32, kAngles = 360;
    cv::Mat polar;
    cv::warpPolar(patch, polar, cv::Size(kRings, kAngles),
                  cv::Point2f((patch.cols - 1) / 2.0f, (patch.rows - 1) / 2.0f), radius,
                  cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR);
    cv::Mat rings = polar.t(); // kRings x kAngles
    for (int r = 0; r < rings.rows; ++r) {
        cv::Mat ring = rings.row(r);
        ring -= cv::mean(ring)[0];
        ring *= (r + 0.5) / kRings;
    }
    cv::Mat spectrum;
    cv::dft(rings, spectrum, cv::DFT_ROWS | cv::DFT_COMPLEX_OUTPUT);
    return spectrum;
}

// How many degrees the live patch's signature lies turned against the taught one's (the
// circular cross-correlation's peak, to a fraction of a degree), -180..180.
double SignatureShiftDeg(const cv::Mat& taughtSpectrum, const cv::Mat& live, double radius) {
    const cv::Mat& a = taughtSpectrum;
    const cv::Mat b = SignatureSpectrum(live, radius);
    cv::Mat product, summed, correlation;
    cv::mulSpectrums(b, a, product, cv::DFT_ROWS, true);
    cv::reduce(product, summed, 0, cv::REDUCE_SUM);
    cv::idft(summed, correlation, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    const int n = correlation.cols;
    cv::Point at;
    cv::minMaxLoc(correlation, nullptr, nullptr, nullptr, &at);
    const float before = correlation.at<float>((at.x + n - 1) % n);
    const float peak = correlation.at<float>(at.x), after = correlation.at<float>((at.x + 1) % n);
    const double curve = before - 2.0 * peak + after;
    double shift = at.x + (curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0);
    shift *= 360.0 / n;
    return shift > 180.0 ? shift - 360.0 : shift;
}

// The affine map of Turned: the patch turned about its centre by `degrees`, scaled, shifted.
cv::Matx23d TurnMap(const cv::Mat& patch, double degrees, double scale, cv::Point2d shift) {
    const cv::Point2f centre((patch.cols - 1) / 2.0f, (patch.rows - 1) / 2.0f);
    cv::Mat map = cv::getRotationMatrix2D(centre, degrees, scale);
    map.at<double>(0, 2) += shift.x;
    map.at<double>(1, 2) += shift.y;
    return cv::Matx23d(map.ptr<double>());
}

// Normalised correlation of a fixed float patch with a moving one turned onto it, inside a
// disc. The fixed patch's mean and spread are taken once; the moving patch is sampled only
// where the disc needs it.
class CDiscCorrelation {
public:
    CDiscCorrelation(const cv::Mat& fixed, const cv::Mat& disc) {
        cv::Scalar mean, deviation;
        cv::meanStdDev(fixed, mean, deviation, disc);
        m_fixedDeviation = deviation[0];
        for (int y = 0; y < fixed.rows; ++y) {
            const std::uint8_t* d = disc.ptr<std::uint8_t>(y);
            const float* f = fixed.ptr<float>(y);
            for (int x = 0; x < fixed.cols;) {
                if (!d[x]) {
                    ++x;
                    continue;
                }
                SSpan span{y, x, 0, m_centred.size()};
                for (; x < fixed.cols && d[x]; ++x)
                    m_centred.push_back(static_cast<float>(f[x] - mean[0]));
                span.nEnd = x;
                m_spans.push_back(span);
            }
        }
        // The fixed patch's sums over the pixels each step takes, summed as the calls would.
        for (int step = 1; step <= 2; ++step) {
            double sumC = 0, sumCC = 0;
            for (const SSpan& span : m_spans) {
                if (span.nY % step != 0)
                    continue;
                const float* centred = m_centred.data() + span.nFirst;
                float rowC = 0, rowCC = 0;
                for (int x = span.nBegin; x < span.nEnd; x += step, centred += step) {
                    rowC += *centred;
                    rowCC += *centred * *centred;
                }
                sumC += rowC;
                sumCC += rowCC;
            }
            m_fixedSums[step - 1] = {sumC, sumCC};
        }
    }
    // `step` 2 takes every other pixel of every other row: a quarter of the work, for the
    // search; the final score takes them all.
    double operator()(const cv::Mat& moving, double degrees, double scale,
                      cv::Point2d shift = cv::Point2d(), int step = 1) const {
        cv::Matx23d back;
        cv::invertAffineTransform(TurnMap(moving, degrees, scale, shift), back);
        const float a = static_cast<float>(back(0, 0) * step);
        const float b = static_cast<float>(back(1, 0) * step);
        const float right = static_cast<float>(moving.cols - 1) - 1e-3f;
        const float bottom = static_cast<float>(moving.rows - 1) - 1e-3f;
        const size_t stride = moving.step1();
        const float* base = moving.ptr<float>(0);
        if (step != 1 && step != 2)
            return 0.0;
        double n = 0, sumV = 0, sumVV = 0, sumVC = 0;
        for (const SSpan& span : m_spans) {
            if (span.nY % step != 0)
                continue;
            // Along a row of the disc the source point moves by (a, b) per step.
            float sx =
                static_cast<float>(back(0, 0) * span.nBegin + back(0, 1) * span.nY + back(0, 2));
            float sy =
                static_cast<float>(back(1, 0) * span.nBegin + back(1, 1) * span.nY + back(1, 2));
            const float* centred = m_centred.data() + span.nFirst;
            float rowV = 0, rowVV = 0, rowVC = 0;
            int count = 0;
            for (int x = span.nBegin; x < span.nEnd;
                 x += step, sx += a, sy += b, centred += step, ++count) {
                const float cx = std::min(std::max(sx, 0.0f), right);
                const float cy = std::min(std::max(sy, 0.0f), bottom);
                const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
                const float fx = cx - x0, fy = cy - y0;
                const float* r0 = base + y0 * stride + x0;
                const float* r1 = r0 + stride;
                const float top = r0[0] + (r0[1] - r0[0]) * fx;
                const float low = r1[0] + (r1[1] - r1[0]) * fx;
                const float v = top + (low - top) * fy;
                const float c = *centred;
                rowV += v;
                rowVV += v * v;
                rowVC += v * c;
            }
            n += count;
            sumV += rowV;
            sumVV += rowVV;
            sumVC += rowVC;
        }
        const auto [sumC, sumCC] = m_fixedSums[step - 1];
        if (n < 2)
            return 0.0;
        const double varianceV = sumVV - sumV * sumV / n;
        const double varianceC = sumCC - sumC * sumC / n;
        if (varianceV < 1e-9 || varianceC < 1e-9)
            return 0.0;
        return (sumVC - sumV * sumC / n) / std::sqrt(varianceV * varianceC);
    }

private:
    struct SSpan {
        int nY, nBegin, nEnd; // one row of the disc: columns [nBegin, nEnd)
        size_t nFirst;        // of its values in m_centred
    };
    std::vector<SSpan> m_spans;
    std::vector<float> m_centred;
    std::array<std::pair<double, double>, 2> m_fixedSums; // sum, sum of squares; per step
    double m_fixedDeviation = 0;
};

// The patch turned about its centre and scaled (so a recess a little larger or smaller than the
// taught one compares by its shape).
cv::Mat Turned(const cv::Mat& patch, double degrees, double scale,
               cv::Point2d shift = cv::Point2d()) {
    cv::Mat turned;
    cv::warpAffine(patch, turned, cv::Mat(TurnMap(patch, degrees, scale, shift)), patch.size(),
                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return turned;
}

// The pattern's recess and everything of it the comparison needs, prepared once per pattern
// (so once per product, not per part).
struct STaughtRecess {
    cv::Mat pattern;        // the pixels it was prepared from
    SCircleRegion search;   // where in them the recess was looked for
    SCircleFit head;        // and the head it had to lie in
    SRecess recess;         // not found: the pattern shows no recess there
    double dRadius = 0;     // of the compared disc
    cv::Mat sharp, smooth;  // the patch about the recess, as it is and smoothed (tilt removed)
    cv::Mat disc, spectrum; // the disc compared, the signature's spectrum
    std::unique_ptr<CDiscCorrelation> correlate;
};

std::shared_ptr<const STaughtRecess>
PrepareTaught(const cv::Mat& pattern, const SCircleRegion& search, const SCircleFit& head) {
    auto taught = std::make_shared<STaughtRecess>();
    taught->pattern = pattern.clone();
    taught->search = search;
    taught->head = head;
    taught->recess = FindRecess(pattern, search, &head);
    if (!taught->recess.bFound)
        return taught;
    taught->dRadius = taught->recess.dExtentPx + 3.0;
    // The patches reach past the disc: turned, scaled and shifted onto it, the live patch is
    // read beyond the disc's radius, and a patch cut at the radius would there repeat its
    // border (the smoothed tip of an arm near it shows as a dark crescent).
    constexpr double kMarginPx = 6.0;
    const int side = 2 * static_cast<int>(std::ceil(taught->dRadius + kMarginPx)) + 1;
    cv::Mat patternFloat;
    pattern.convertTo(patternFloat, CV_32F);
    cv::getRectSubPix(patternFloat, cv::Size(side, side), cv::Point2f(taught->recess.centre),
                      taught->sharp);
    taught->disc = cv::Mat::zeros(side, side, CV_8UC1);
    cv::circle(taught->disc, cv::Point(side / 2, side / 2), static_cast<int>(taught->dRadius),
               cv::Scalar(255), cv::FILLED);
    cv::GaussianBlur(taught->sharp, taught->smooth, cv::Size(), kSmoothSigmaPx);
    RemoveTilt(taught->smooth, taught->disc);
    taught->spectrum = SignatureSpectrum(taught->smooth, taught->dRadius);
    taught->correlate = std::make_unique<CDiscCorrelation>(taught->smooth, taught->disc);
    return taught;
}

// The prepared pattern recess for this pattern, from the last few prepared when one was looked
// for about the same place (parts lie a little differently under the camera; the recess found
// in the pattern is the same).
std::shared_ptr<const STaughtRecess>
TaughtRecess(const cv::Mat& pattern, const SCircleRegion& search, const SCircleFit& head) {
    constexpr double kSamePlacePx = 3.0;
    static CKeptPrepared<STaughtRecess> kept;
    const auto near = [](cv::Point2d a, cv::Point2d b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= kSamePlacePx;
    };
    return kept.Find(
        [&](const STaughtRecess& entry) {
            return entry.search.dRadius == search.dRadius &&
                   near(entry.search.centre, search.centre) &&
                   near(entry.head.centre, head.centre) &&
                   std::abs(entry.head.dRadius - head.dRadius) <= kSamePlacePx &&
                   SamePixels(entry.pattern, pattern);
        },
        [&] { return PrepareTaught(pattern, search, head); });
}

} // namespace

SRecessComparison CompareRecess(const cv::Mat& grey, const SRecess& live, const SCircleFit& head,
                                const cv::Mat& pattern, cv::Point patternAt,
                                const SCircleRegion& c1) {
    SRecessComparison comparison;
    // The pattern's recess, looked for where the live one (or C1) lies relative to the pattern.
    SCircleRegion inPattern = c1;
    inPattern.centre = (live.bFound ? live.centre : c1.centre) - cv::Point2d(patternAt);
    SCircleFit headInPattern = head;
    headInPattern.centre -= cv::Point2d(patternAt);
    const std::shared_ptr<const STaughtRecess> prepared =
        TaughtRecess(pattern, inPattern, headInPattern);
    const SRecess& taught = prepared->recess;
    if (!taught.bFound) {
        // Searched where C1 lies when the live recess was not found there either: C1 misses it.
        comparison.strWhy = live.bFound ? reason::kNoRecessInPattern : reason::kRecessNotFound;
        return comparison;
    }
    const double radius = prepared->dRadius;
    const int side = prepared->sharp.cols;
    // Without a live recess the patch sits where the pattern's recess would lie.
    const cv::Point2d liveCentre =
        live.bFound ? live.centre : taught.centre + cv::Point2d(patternAt);
    const int half = side / 2;
    const cv::Rect near(
        cv::Point(cvFloor(liveCentre.x) - half - 1, cvFloor(liveCentre.y) - half - 1),
        cv::Size(side + 3, side + 3));
    const cv::Rect inside = near & cv::Rect(0, 0, grey.cols, grey.rows);
    if (inside.area() == 0) {
        comparison.strWhy = "recess outside the picture";
        return comparison;
    }
    cv::Mat greyFloat, livePatch;
    grey(inside).convertTo(greyFloat, CV_32F);
    cv::getRectSubPix(greyFloat, cv::Size(side, side),
                      cv::Point2f(liveCentre - cv::Point2d(inside.tl())), livePatch);
    // Smoothed: a part of a pixel's misplacement or the pixel noise should not count as shape;
    // and uneven light (a tilt of grey across the patch) taken out.
    const cv::Mat liveSharp = livePatch.clone();
    cv::GaussianBlur(livePatch, livePatch, cv::Size(), kSmoothSigmaPx);
    const cv::Mat& disc = prepared->disc;
    const cv::Mat& taughtSharp = prepared->sharp;
    RemoveTilt(livePatch, disc);
    const float dark = static_cast<float>(taught.dDark);
    const float bright = static_cast<float>(taught.dBright);
    const CDiscCorrelation& correlate = *prepared->correlate;
    // The size from the recess's spread, held to a few percent so a missing arm or sector is
    // not scaled away.
    const double scale = live.bFound && live.dGyrationPx > 0
                             ? std::clamp(taught.dGyrationPx / live.dGyrationPx, 0.97, 1.03)
                             : 1.0;
    // Refined around the estimate on a quarter of the disc's pixels: a parabola through three
    // turns a degree and then half a degree apart, then through three shifts of the centre
    // across and down.
    const auto coarse = [&](double degrees, cv::Point2d shift) {
        return correlate(livePatch, degrees, scale, shift, 2);
    };
    // The turn from the recesses' angular signatures, whatever their shape and symmetry; the
    // signature's shift does not say which way the patch must turn, so both are tried.
    double turn = 0;
    if (live.bFound) {
        const double shift = SignatureShiftDeg(prepared->spectrum, livePatch, radius);
        turn = coarse(shift, cv::Point2d()) >= coarse(-shift, cv::Point2d()) ? shift : -shift;
    }
    double best = turn, bestScore = coarse(turn, cv::Point2d());
    for (const double kStepDeg : {1.0, 0.5}) {
        const double before = coarse(best - kStepDeg, cv::Point2d());
        const double after = coarse(best + kStepDeg, cv::Point2d());
        const double curve = before - 2 * bestScore + after;
        double next = best;
        if (curve < 0)
            next = best + kStepDeg * std::clamp(0.5 * (before - after) / curve, -1.0, 1.0);
        else if (before > bestScore || after > bestScore)
            next = before > after ? best - kStepDeg : best + kStepDeg;
        const double nextScore = coarse(next, cv::Point2d());
        if (nextScore > bestScore) {
            best = next;
            bestScore = nextScore;
        }
    }
    cv::Point2d shift;
    for (int axis = 0; axis < 2; ++axis) {
        const cv::Point2d step = axis == 0 ? cv::Point2d(0.5, 0) : cv::Point2d(0, 0.5);
        const double before = coarse(best, shift - step);
        const double after = coarse(best, shift + step);
        const double curve = before - 2 * bestScore + after;
        if (curve < 0) {
            const cv::Point2d next =
                shift + step * std::clamp(0.5 * (before - after) / curve, -1.0, 1.0);
            const double nextScore = coarse(best, next);
            if (nextScore > bestScore) {
                shift = next;
                bestScore = nextScore;
            }
        }
    }
    comparison.bValid = true;
    comparison.dCorrelation = correlate(livePatch, best, scale, shift); // every pixel
    comparison.dTurnDeg = best;
    // Filled: the taught recess's darkness that the live picture does not show.
    const cv::Mat turnedLive = Turned(liveSharp, best, scale, shift);
    const float liveDark = live.bFound ? static_cast<float>(live.dDark) : dark;
    const float liveBright = live.bFound ? static_cast<float>(live.dBright) : bright;
    double reference = 0, missing = 0;
    for (int y = 0; y < side; ++y) {
        const float* t = taughtSharp.ptr<float>(y);
        const float* l = turnedLive.ptr<float>(y);
        const std::uint8_t* d = disc.ptr<std::uint8_t>(y);
        for (int x = 0; x < side; ++x) {
            if (!d[x])
                continue;
            const double w = RecessDarkness(t[x], dark, bright);
            reference += w;
            missing += w * (1.0 - RecessDarkness(l[x], liveDark, liveBright));
        }
    }
    comparison.dFilledPercent = reference > 0 ? 100.0 * missing / reference : 0.0;
    return comparison;
}
