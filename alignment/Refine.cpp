#include "Refine.h"

#include "Warp.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// A pixel stayed put when its neighbourhood differs from the target, unmoved, by less than
// it differs after the motion.
constexpr int kNeighbourhoodPx = 5;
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
    const cv::Mat* steepest[3] = {&target.byAngle, &target.byX, &target.byY};
    cv::Mat* weighted = scratch.weighted;
    SWarped& warped = scratch.warped;
    cv::Mat &error = scratch.error, &moved = scratch.moved, &keep = scratch.keep;
    cv::Matx33d hessianInverse;
    double overlap = 0;
    cv::Mat used;
    const auto measure = [&] {
        // Over all the pixels both pictures cover: judged only where the motion fits best,
        // even unrelated pictures would look alike.
        result.overlap = overlap;
        result.correlation = overlap > 0 ? Correlation(target.image, warped, scratch.product) : 0;
    };
    for (int step = 0; step < maxSteps; ++step) {
        WarpLive(live, motion, warped);
        overlap = Overlap(warped);
        cv::subtract(warped.image, target.image, error);
        used = warped.mask;
        if (!stayed.empty()) {
            // Leave out what the motion explains worse than no motion at all.
            cv::absdiff(error, cv::Scalar::all(0), moved);
            cv::bitwise_not(warped.mask, scratch.outside);
            moved.setTo(0, scratch.outside);
            cv::blur(moved, moved, cv::Size(kNeighbourhoodPx, kNeighbourhoodPx));
            cv::compare(stayed, moved, keep, cv::CMP_GE);
            cv::bitwise_and(keep, warped.mask, keep);
            if (cv::countNonZero(keep) >= int(keep.total() * kMinMovingShare)) {
                used = keep;
            }
        }
        if (step == 0 || !stayed.empty()) {
            used.convertTo(scratch.maskF, CV_32F, 1.0 / 255);
            for (int i = 0; i < 3; ++i) {
                cv::multiply(*steepest[i], scratch.maskF, weighted[i]);
            }
            cv::Matx33d hessian;
            for (int i = 0; i < 3; ++i) {
                for (int j = i; j < 3; ++j) {
                    hessian(i, j) = hessian(j, i) = weighted[i].dot(*steepest[j]);
                }
            }
            if (!(std::abs(cv::determinant(hessian)) > 1e-12)) {
                return result;
            }
            hessianInverse = hessian.inv();
        }
        // The Hessian's mask may be older than this step's.
        cv::bitwise_not(used, scratch.outside);
        error.setTo(0, scratch.outside);
        const cv::Vec3d b(weighted[0].dot(error), weighted[1].dot(error), weighted[2].dot(error));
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
    cv::Mat stayed;
    cv::absdiff(live, target.image, stayed);
    cv::blur(stayed, stayed, cv::Size(kNeighbourhoodPx, kNeighbourhoodPx));
    return stayed;
}
