#include "Refine.h"

#include "Neighbourhood.h"
#include "Warp.h"

#include <cmath>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Fewer moving pixels than this share: the whole picture counts.
constexpr double kMinMovingShare = 0.02;

// The motion followed by the inverse of a small step on the target's side.
SMotion ComposeInverse(const SMotion& motion, const cv::Vec3d& step, cv::Point2d centre) {
    const cv::Matx23d m = MotionMatrix(motion, centre);
    const cv::Matx23d s = MotionMatrix({step[0], step[1], step[2]}, centre);
    const cv::Matx33d m3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), 0, 0, 1);
    const cv::Matx33d s3(s(0, 0), s(0, 1), s(0, 2), s(1, 0), s(1, 1), s(1, 2), 0, 0, 1);
    const cv::Matx33d next = m3 * s3.inv();
    return MotionOf(
        cv::Matx23d(next(0, 0), next(0, 1), next(0, 2), next(1, 0), next(1, 1), next(1, 2)),
        centre);
}

// Over the pixels set in `used` (and in `older`, unless it is empty): the products of the
// steepest-descent images with the error into b, and with each other into `hessian` (unless
// null). Rows are short: float sums of a row lose nothing that matters.
void Accumulate(const SRefineLevel& target, const cv::Mat& error, const cv::Mat& used,
                const cv::Mat& older, cv::Matx33d* hessian, cv::Vec3d& b) {
    double h[6] = {0, 0, 0, 0, 0, 0}, sums[3] = {0, 0, 0};
    for (int y = 0; y < error.rows; ++y) {
        const float* ga = target.byAngle.ptr<float>(y);
        const float* gx = target.byX.ptr<float>(y);
        const float* gy = target.byY.ptr<float>(y);
        const float* e = error.ptr<float>(y);
        const uchar* u = used.ptr<uchar>(y);
        const uchar* o = older.empty() ? u : older.ptr<uchar>(y);
        float r[6] = {0, 0, 0, 0, 0, 0}, s[3] = {0, 0, 0};
        int x = 0;
#if CV_SIMD
        {
            using namespace cv;
            const int lanes = v_float32::nlanes;
            const v_uint32 none = vx_setzero_u32();
            v_float32 v[9];
            for (v_float32& sum : v) {
                sum = vx_setzero_f32();
            }
            for (; x <= error.cols - lanes; x += lanes) {
                const v_float32 keep = v_reinterpret_as_f32(
                    (vx_load_expand_q(u + x) & vx_load_expand_q(o + x)) != none);
                const v_float32 a = vx_load(ga + x), dx = vx_load(gx + x), dy = vx_load(gy + x);
                const v_float32 ev = vx_load(e + x) & keep;
                v[6] = v_fma(a, ev, v[6]);
                v[7] = v_fma(dx, ev, v[7]);
                v[8] = v_fma(dy, ev, v[8]);
                if (hessian) {
                    const v_float32 ak = a & keep, dxk = dx & keep, dyk = dy & keep;
                    v[0] = v_fma(ak, a, v[0]);
                    v[1] = v_fma(ak, dx, v[1]);
                    v[2] = v_fma(ak, dy, v[2]);
                    v[3] = v_fma(dxk, dx, v[3]);
                    v[4] = v_fma(dxk, dy, v[4]);
                    v[5] = v_fma(dyk, dy, v[5]);
                }
            }
            for (int i = 0; i < 6; ++i) {
                r[i] = v_reduce_sum(v[i]);
            }
            for (int i = 0; i < 3; ++i) {
                s[i] = v_reduce_sum(v[6 + i]);
            }
        }
#endif
        for (; x < error.cols; ++x) {
            if (!(u[x] & o[x])) {
                continue;
            }
            s[0] += ga[x] * e[x];
            s[1] += gx[x] * e[x];
            s[2] += gy[x] * e[x];
            r[0] += ga[x] * ga[x];
            r[1] += ga[x] * gx[x];
            r[2] += ga[x] * gy[x];
            r[3] += gx[x] * gx[x];
            r[4] += gx[x] * gy[x];
            r[5] += gy[x] * gy[x];
        }
        for (int i = 0; i < 6; ++i) {
            h[i] += r[i];
        }
        for (int i = 0; i < 3; ++i) {
            sums[i] += s[i];
        }
    }
    if (hessian) {
        *hessian = cv::Matx33d(h[0], h[1], h[2], h[1], h[3], h[4], h[2], h[4], h[5]);
    }
    b = cv::Vec3d(sums[0], sums[1], sums[2]);
}

} // namespace

SRefineLevel PrepareRefineLevel(const cv::Mat& target) {
    SRefineLevel level;
    level.image = target;
    level.centre = CentreOf(target.size());
    cv::Sobel(target, level.byX, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(target, level.byY, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    // d/dangle of R(p - c) at angle 0 is (y - cy, -(x - cx)).
    level.byAngle.create(target.size(), CV_32F);
    for (int y = 0; y < target.rows; ++y) {
        const float* gx = level.byX.ptr<float>(y);
        const float* gy = level.byY.ptr<float>(y);
        float* out = level.byAngle.ptr<float>(y);
        const float ry = float(y - level.centre.y);
        for (int x = 0; x < target.cols; ++x) {
            out[x] = gx[x] * ry - gy[x] * float(x - level.centre.x);
        }
    }
    return level;
}

SRefineResult RefineMotion(const SRefineLevel& target, const cv::Mat& live, SMotion motion,
                           int maxSteps, double donePx, bool bMeasure, const cv::Mat& stayed,
                           SRefineScratch& scratch) {
    SRefineResult result;
    // A turn that moves the picture's corners by less than donePx counts as done, too.
    const double doneAngleRad = donePx / std::hypot(target.centre.x, target.centre.y);
    SWarped& warped = scratch.warped;
    cv::Mat &error = scratch.error, &moved = scratch.moved, &keep = scratch.keep;
    cv::Matx33d hessianInverse;
    double overlap = 0;
    cv::Mat used;
    const auto measure = [&] {
        // Over all the pixels both pictures cover: judged only where the motion fits best,
        // even unrelated pictures would look alike.
        result.overlap = overlap;
        result.correlation = overlap > 0 ? Correlation(target.image, warped) : 0;
    };
    for (int step = 0; step < maxSteps; ++step) {
        WarpLiveError(live, motion, target.image, warped, &error);
        overlap = Overlap(warped);
        used = warped.mask;
        if (!stayed.empty()) {
            // Leave out what the motion explains worse than no motion at all (the error is 0
            // where the live picture does not reach).
            MeanAbsNeighbourhood(error, moved);
            cv::compare(stayed, moved, keep, cv::CMP_GE);
            cv::bitwise_and(keep, warped.mask, keep);
            if (cv::countNonZero(keep) >= int(keep.total() * kMinMovingShare)) {
                used = keep;
            }
        }
        // Without `stayed` the Hessian of the first step serves all: its mask then limits the
        // later steps' sums, too.
        const bool bNewHessian = step == 0 || !stayed.empty();
        cv::Matx33d hessian;
        cv::Vec3d b;
        Accumulate(target, error, used, bNewHessian ? cv::Mat() : scratch.hessianMask,
                   bNewHessian ? &hessian : nullptr, b);
        if (bNewHessian) {
            if (!(std::abs(cv::determinant(hessian)) > 1e-12)) {
                return result;
            }
            hessianInverse = hessian.inv();
            if (stayed.empty()) {
                used.copyTo(scratch.hessianMask);
            }
        }
        const cv::Vec3d delta = hessianInverse * b;
        if (bMeasure && step + 1 == maxSteps) {
            measure(); // the pictures as they were compared last
        }
        motion = ComposeInverse(motion, delta, target.centre);
        if (!std::isfinite(motion.angleRad) || !std::isfinite(motion.dx) ||
            !std::isfinite(motion.dy)) {
            return SRefineResult{};
        }
        if (std::abs(delta[0]) < doneAngleRad && std::abs(delta[1]) < donePx &&
            std::abs(delta[2]) < donePx) {
            result.bConverged = true;
            if (bMeasure) {
                measure(); // the last step was below donePx: these pictures measure it
            }
            break;
        }
    }
    result.motion = motion;
    return result;
}

cv::Mat StayedDifference(const SRefineLevel& target, const cv::Mat& live) {
    cv::Mat difference, stayed;
    cv::subtract(live, target.image, difference);
    MeanAbsNeighbourhood(difference, stayed);
    return stayed;
}
