/*
 * Fits a circle to edge points that may include outliers, and measures how much the radius varies
 * about it. FitCircle starts from a closed-form fit over all points, which gives the iterative
 * refinement a start close by, then alternates refining with choosing the points anew by their
 * distance to the circle. The choice travels in the result as one flag per point, so
 * FilteredRoundness needs the same points in the same order. It describes the inliers' deviations
 * by harmonics of the angle and returns the span of that curve.
 */
#include "CircleFit.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// Algebraic fit of x^2 + y^2 + a x + b y + c = 0 about the points' mean.
bool AlgebraicFit(const std::vector<cv::Point2d>& points, const std::vector<char>& use,
                  cv::Point2d* centre, double* radius) {
    cv::Point2d mean(0, 0);
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (use[i]) {
            mean += points[i];
            ++n;
        }
    }
    // Three unknowns need at least three points; this also keeps the division below away from
    // zero.
    if (n < 3)
        return false;
    // Coordinates about the mean keep the sums small; squares of raw picture coordinates would
    // cost precision in the solve.
    mean *= 1.0 / n;
    cv::Matx33d a = cv::Matx33d::zeros();
    cv::Vec3d b(0, 0, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        if (!use[i])
            continue;
        const double x = points[i].x - mean.x, y = points[i].y - mean.y, z = x * x + y * y;
        const cv::Vec3d row(x, y, 1.0);
        // Adds the point to the normal equations of a x + b y + c = -z, hence the minus on the
        // right side.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                a(r, c) += row[r] * row[c];
            b[r] -= row[r] * z;
        }
    }
    cv::Vec3d s;
    // Fails when the points do not determine a circle, for example when all lie in one picture
    // row.
    if (!cv::solve(a, b, s, cv::DECOMP_CHOLESKY))
        return false;
    // Completing the square gives centre and radius: s = (-4, 0, -21) means centre (2, 0) and r2 =
    // 4 + 21 = 25, so radius 5 about the mean.
    const double cx = -s[0] / 2, cy = -s[1] / 2, r2 = cx * cx + cy * cy - s[2];
    // Written as a negation so that NaN is refused too.
    if (!(r2 > 0))
        return false;
    *centre = mean + cv::Point2d(cx, cy);
    *radius = std::sqrt(r2);
    return true;
}

// Gauss-Newton on the geometric distances.
void GeometricRefine(const std::vector<cv::Point2d>& points, const std::vector<char>& use,
                     cv::Point2d* centre, double* radius) {
    for (int iteration = 0; iteration < 6; ++iteration) {
        cv::Matx33d a = cv::Matx33d::zeros();
        cv::Vec3d b(0, 0, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            if (!use[i])
                continue;
            const cv::Point2d d = points[i] - *centre;
            const double dist = std::hypot(d.x, d.y);
            // A point on the centre has no direction, and the division below would blow up.
            if (dist < 1e-9)
                continue;
            // How the residual changes with centre x, centre y and radius: moving the centre
            // towards the point or enlarging the circle lowers it.
            const cv::Vec3d j(-d.x / dist, -d.y / dist, -1.0);
            const double residual = dist - *radius;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    a(r, c) += j[r] * j[c];
                b[r] -= j[r] * residual;
            }
        }
        cv::Vec3d step;
        // When no step can be solved, the circle reached so far stands.
        if (!cv::solve(a, b, step, cv::DECOMP_CHOLESKY))
            return;
        centre->x += step[0];
        centre->y += step[1];
        *radius += step[2];
        if (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 1e-6)
            return;
    }
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    // Reorders the values, which is why they are passed by copy. An even count gives the upper
    // middle: 1, 2, 3, 4 gives 3.
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    return values[middle];
}

} // namespace

SCircleFit FitCircle(const std::vector<cv::Point2d>& points) {
    SCircleFit fit;
    if (points.size() < 8)
        return fit;
    std::vector<char> use(points.size(), 1);
    cv::Point2d centre;
    double radius = 0;
    if (!AlgebraicFit(points, use, &centre, &radius))
        return fit;
    // Each round starts from the circle of the round before and ends early once the choice of
    // points is stable.
    for (int round = 0; round < 3; ++round) {
        GeometricRefine(points, use, &centre, &radius);
        std::vector<double> residuals(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            residuals[i] = std::hypot(points[i].x - centre.x, points[i].y - centre.y) - radius;
        std::vector<double> absolute(residuals.size());
        std::transform(residuals.begin(), residuals.end(), absolute.begin(),
                       [](double r) { return std::abs(r); });
        // The factor 1.4826 turns a median absolute deviation into a standard deviation for normal
        // noise. A median of 0.2 px gives a limit of 0.89 px; one of 0.05 px would give 0.22, so
        // the floor of 0.5 px applies and a very close fit does not shed good points.
        const double limit = std::max(0.5, 3.0 * 1.4826 * Median(absolute));
        bool changed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            // All points are judged, including those dropped earlier, so a point can come back
            // once the circle has moved.
            const char keep = std::abs(residuals[i]) <= limit;
            changed |= keep != use[i];
            use[i] = keep;
        }
        if (!changed)
            break;
    }
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!use[i])
            continue;
        const double r = std::hypot(points[i].x - centre.x, points[i].y - centre.y) - radius;
        sum += r * r;
        ++n;
    }
    // The result is still at its defaults here, so a refusal hands back an invalid fit without
    // partial values.
    if (n < 8 || !std::isfinite(radius) || radius <= 0)
        return fit;
    fit.bValid = true;
    fit.centre = centre;
    fit.dRadius = radius;
    fit.dRmsPx = std::sqrt(sum / n);
    fit.inliers = std::move(use);
    fit.nInliers = n;
    return fit;
}

double FilteredRoundness(const std::vector<cv::Point2d>& points, const SCircleFit& fit,
                         int maxHarmonic) {
    if (!fit.bValid || fit.inliers.size() != points.size())
        return -1.0;
    // One constant plus a cosine and a sine per harmonic: 15 harmonics make 31 terms, and the test
    // below then asks for at least 93 inliers.
    const int terms = 1 + 2 * maxHarmonic;
    std::vector<double> angles, deviations;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!fit.inliers[i])
            continue;
        const cv::Point2d d = points[i] - fit.centre;
        angles.push_back(std::atan2(d.y, d.x));
        deviations.push_back(std::hypot(d.x, d.y) - fit.dRadius);
    }
    if (static_cast<int>(angles.size()) < 3 * terms)
        return -1.0;
    // Least squares over the harmonics, so gaps in the turn do not bias the profile.
    cv::Mat normal = cv::Mat::zeros(terms, terms, CV_64F), right = cv::Mat::zeros(terms, 1, CV_64F);
    std::vector<double> basis(terms);
    // cos(h a), sin(h a) by repeated turning: one sine and cosine per point.
    const auto fillBasis = [&](double a) {
        const std::complex<double> step(std::cos(a), std::sin(a));
        std::complex<double> turn(1.0, 0.0);
        // Slot 0 is the constant, 2h - 1 the cosine and 2h the sine of harmonic h; the
        // coefficients follow the same order.
        basis[0] = 1.0;
        for (int h = 1; h <= maxHarmonic; ++h) {
            turn *= step;
            basis[2 * h - 1] = turn.real();
            basis[2 * h] = turn.imag();
        }
    };
    for (size_t i = 0; i < angles.size(); ++i) {
        fillBasis(angles[i]);
        // The lower triangle only; the matrix is symmetric.
        for (int r = 0; r < terms; ++r) {
            double* row = normal.ptr<double>(r);
            for (int c = 0; c <= r; ++c)
                row[c] += basis[r] * basis[c];
            right.at<double>(r) += basis[r] * deviations[i];
        }
    }
    cv::completeSymm(normal, false);
    cv::Mat coefficients;
    if (!cv::solve(normal, right, coefficients, cv::DECOMP_CHOLESKY))
        return -1.0;
    double lowest = 1e30, highest = -1e30;
    // Half a degree per step: at 15 harmonics the shortest undulation spans 24 degrees and gets 48
    // samples, so little of a peak is missed. The whole turn is evaluated, including angles
    // without points.
    constexpr int kSteps = 720;
    for (int s = 0; s < kSteps; ++s) {
        const double a = 2.0 * CV_PI * s / kSteps;
        fillBasis(a);
        double value = 0;
        for (int t = 0; t < terms; ++t)
            value += coefficients.at<double>(t) * basis[t];
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    return highest - lowest;
}
