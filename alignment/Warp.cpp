#include "Warp.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core/hal/intrin.hpp>

namespace {

// The x of one target row (0 <= x < cols) whose sample coordinate a * x + b lies within
// [-margin, last + margin], as [from, to); `inverse` is 1 / a (0 when a is about 0). A small
// positive margin admits samples a rounding error beyond an edge (their neighbours are clamped,
// so they read the edge pixel); a negative one keeps the samples inside.
void Span(double a, double inverse, double b, double last, int cols, double margin, int& from,
          int& to) {
    if (inverse == 0) {
        const bool bInside = b >= -margin && b <= last + margin;
        from = 0;
        to = bInside ? cols : 0;
        return;
    }
    double lo = (-margin - b) * inverse, hi = (last + margin - b) * inverse;
    if (a < 0) {
        std::swap(lo, hi);
    }
    // Rounding by conversion after clamping (std::ceil and std::floor are calls on the
    // baseline x86-64 target).
    lo = std::clamp(lo, 0.0, double(cols));
    from = int(lo);
    from += double(from) < lo ? 1 : 0;
    hi = std::clamp(hi, -1.0, double(cols));
    to = hi < 0 ? 0 : std::min(cols, int(hi) + 1);
    to = std::max(from, to);
}

} // namespace

void WarpLive(const cv::Mat& live, const SMotion& motion, SWarped& warped) {
    WarpLiveError(live, motion, cv::Mat(), warped, nullptr);
}

void WarpLiveError(const cv::Mat& live, const SMotion& motion, const cv::Mat& target,
                   SWarped& warped, cv::Mat* error) {
    // Bilinear sampling of only the pixels that fall inside the live picture: the others are
    // masked out, so nothing is interpolated for them.
    CV_Assert(live.type() == CV_32F);
    CV_Assert(!error || (target.type() == CV_32F && target.size() == live.size()));
    const cv::Matx23d m = MotionMatrix(motion, CentreOf(live.size()));
    const int cols = live.cols, rows = live.rows;
    warped.image.create(live.size(), CV_32F);
    warped.mask.create(live.size(), CV_8U);
    if (error) {
        error->create(live.size(), CV_32F);
    }
    const size_t step = live.step1();
    const float* base = live.ptr<float>();
    const float ax = float(m(0, 0)), ay = float(m(1, 0));
    warped.covered = 0;
    if (!(std::isfinite(m(0, 0)) && std::isfinite(m(0, 1)) && std::isfinite(m(0, 2)) &&
          std::isfinite(m(1, 2)))) {
        // A motion that ran away covers nothing.
        warped.image.setTo(0);
        warped.mask.setTo(0);
        if (error) {
            error->setTo(0);
        }
        return;
    }
    constexpr double kEdge = 1e-9;
    const double inverseX = std::abs(m(0, 0)) < 1e-12 ? 0 : 1 / m(0, 0);
    const double inverseY = std::abs(m(1, 0)) < 1e-12 ? 0 : 1 / m(1, 0);
    for (int y = 0; y < rows; ++y) {
        const double rowX = m(0, 1) * y + m(0, 2), rowY = m(1, 1) * y + m(1, 2);
        int fromX, toX, fromY, toY;
        Span(m(0, 0), inverseX, rowX, cols - 1, cols, kEdge, fromX, toX);
        Span(m(1, 0), inverseY, rowY, rows - 1, cols, kEdge, fromY, toY);
        const int from = std::max(fromX, fromY), to = std::max(from, std::min(toX, toY));
        warped.covered += to - from;
        float* out = warped.image.ptr<float>(y);
        uchar* inside = warped.mask.ptr<uchar>(y);
        std::fill(out, out + from, 0.0f);
        std::fill(out + to, out + cols, 0.0f);
        std::fill(inside, inside + from, uchar(0));
        std::fill(inside + from, inside + to, uchar(255));
        std::fill(inside + to, inside + cols, uchar(0));
        // Float coordinates relative to the row's first sample stay exact to far below a
        // hundredth of a pixel.
        const float startX = float(rowX + m(0, 0) * from), startY = float(rowY + m(1, 0) * from);
        const float* t = error ? target.ptr<float>(y) : nullptr;
        float* e = error ? error->ptr<float>(y) : nullptr;
        const auto sample = [&](int first, int end) {
            for (int x = first; x < end; ++x) {
                const float sx = startX + ax * float(x - from), sy = startY + ay * float(x - from);
                const int ix = std::min(std::max(int(sx), 0), cols - 2);
                const int iy = std::min(std::max(int(sy), 0), rows - 2);
                const float fx = sx - float(ix), fy = sy - float(iy);
                const float* p = base + size_t(iy) * step + size_t(ix);
                const float top = p[0] + fx * (p[1] - p[0]);
                const float bottom = p[step] + fx * (p[step + 1] - p[step]);
                out[x] = top + fy * (bottom - top);
                if (e) {
                    e[x] = out[x] - t[x];
                }
            }
        };
        // Within [innerFrom, innerTo) every sample lies a hundredth of a pixel inside the
        // picture, so its neighbours need no clamping.
        constexpr double kInner = -0.01;
        int innerFromX, innerToX, innerFromY, innerToY;
        Span(m(0, 0), inverseX, rowX, cols - 1, cols, kInner, innerFromX, innerToX);
        Span(m(1, 0), inverseY, rowY, rows - 1, cols, kInner, innerFromY, innerToY);
        const int innerFrom = std::clamp(std::max(innerFromX, innerFromY), from, to);
        const int innerTo = std::clamp(std::min(innerToX, innerToY), innerFrom, to);
        sample(from, innerFrom);
        int x = innerFrom;
#if CV_SIMD
        {
            using namespace cv;
            const int lanes = v_float32::nlanes;
            float counts[v_float32::nlanes];
            for (int i = 0; i < lanes; ++i) {
                counts[i] = float(i);
            }
            const v_float32 lane = vx_load(counts), vAx = vx_setall_f32(ax),
                            vAy = vx_setall_f32(ay), vStartX = vx_setall_f32(startX),
                            vStartY = vx_setall_f32(startY), vStep = vx_setall_f32(float(step));
            for (; x <= innerTo - lanes; x += lanes) {
                const v_float32 k = vx_setall_f32(float(x - from)) + lane;
                const v_float32 sx = v_fma(vAx, k, vStartX), sy = v_fma(vAy, k, vStartY);
                const v_float32 x0 = v_cvt_f32(v_trunc(sx)), y0 = v_cvt_f32(v_trunc(sy));
                const v_float32 fx = sx - x0, fy = sy - y0;
                // Exact in float: the offsets stay far below 2^24.
                const v_int32 at = v_round(v_fma(y0, vStep, x0));
                v_float32 p00, p01, p10, p11;
                v_lut_deinterleave(base, at, p00, p01);
                v_lut_deinterleave(base + step, at, p10, p11);
                const v_float32 top = v_fma(fx, p01 - p00, p00);
                const v_float32 bottom = v_fma(fx, p11 - p10, p10);
                const v_float32 value = v_fma(fy, bottom - top, top);
                v_store(out + x, value);
                if (e) {
                    v_store(e + x, value - vx_load(t + x));
                }
            }
        }
#endif
        sample(x, innerTo);
        sample(innerTo, to);
        if (e) {
            std::fill(e, e + from, 0.0f);
            std::fill(e + to, e + cols, 0.0f);
        }
    }
}

double Correlation(const cv::Mat& target, const SWarped& warped) {
    // One pass: the sums of both pictures, their squares and their product over the mask.
    const cv::Mat& mask = warped.mask;
    double sums[5] = {0, 0, 0, 0, 0}; // t, l, tt, ll, tl
    for (int y = 0; y < mask.rows; ++y) {
        const float* t = target.ptr<float>(y);
        const float* l = warped.image.ptr<float>(y);
        const uchar* m = mask.ptr<uchar>(y);
        float row[5] = {0, 0, 0, 0, 0};
        int x = 0;
#if CV_SIMD
        {
            using namespace cv;
            const v_uint32 none = vx_setzero_u32();
            v_float32 v[5];
            for (v_float32& sum : v) {
                sum = vx_setzero_f32();
            }
            for (; x <= mask.cols - v_float32::nlanes; x += v_float32::nlanes) {
                const v_float32 keep = v_reinterpret_as_f32(vx_load_expand_q(m + x) != none);
                const v_float32 tv = vx_load(t + x) & keep, lv = vx_load(l + x) & keep;
                v[0] += tv;
                v[1] += lv;
                v[2] = v_fma(tv, tv, v[2]);
                v[3] = v_fma(lv, lv, v[3]);
                v[4] = v_fma(tv, lv, v[4]);
            }
            for (int i = 0; i < 5; ++i) {
                row[i] = v_reduce_sum(v[i]);
            }
        }
#endif
        for (; x < mask.cols; ++x) {
            if (m[x]) {
                row[0] += t[x];
                row[1] += l[x];
                row[2] += t[x] * t[x];
                row[3] += l[x] * l[x];
                row[4] += t[x] * l[x];
            }
        }
        for (int i = 0; i < 5; ++i) {
            sums[i] += row[i];
        }
    }
    if (warped.covered <= 0) {
        return 0;
    }
    const double n = warped.covered;
    const double meanT = sums[0] / n, meanL = sums[1] / n;
    const double spreadT = std::sqrt(std::max(0.0, sums[2] / n - meanT * meanT));
    const double spreadL = std::sqrt(std::max(0.0, sums[3] / n - meanL * meanL));
    if (spreadT <= 1e-6 || spreadL <= 1e-6) {
        return 0;
    }
    return (sums[4] / n - meanT * meanL) / (spreadT * spreadL);
}

double Overlap(const SWarped& warped) {
    return warped.mask.empty() ? 0 : double(warped.covered) / double(warped.mask.total());
}
