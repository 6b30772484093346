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

inline double Distance(cv::Point2d a, cv::Point2d b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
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

// The circle through three points; false when they lie (nearly) on a line.
bool CircleThrough(cv::Point2d a, cv::Point2d b, cv::Point2d c, cv::Point2d* centre,
                   double* radius) {
    const cv::Point2d ab = b - a, ac = c - a;
    const double d = 2.0 * (ab.x * ac.y - ab.y * ac.x);
    const double scale = ab.dot(ab) + ac.dot(ac);
    if (!(std::abs(d) > 1e-6 * scale))
        return false;
    const double ab2 = ab.dot(ab), ac2 = ac.dot(ac);
    const cv::Point2d u((ac.y * ab2 - ab.y * ac2) / d, (ab.x * ac2 - ac.x * ab2) / d);
    *centre = a + u;
    *radius = std::hypot(u.x, u.y);
    return std::isfinite(*radius);
}

// A start that a third of the points lying off the circle on one side cannot move: the circle
// through three points a third of the turn apart that most points lie near (a fixed sequence
// of draws, so the same points always give the same circle).
bool RobustStart(const std::vector<cv::Point2d>& points, cv::Point2d* centre, double* radius) {
    const int n = static_cast<int>(points.size());
    constexpr int kDraws = 60;
    constexpr double kNearPx = 1.5;
    cv::RNG rng(0x5eed);
    int bestCount = -1;
    double bestSpread = 0;
    const int stride = std::max(1, n / 150); // scoring on at most ~150 points
    for (int draw = 0; draw < kDraws; ++draw) {
        const int i = rng.uniform(0, n);
        const int j = (i + n / 3 + rng.uniform(-n / 12, n / 12 + 1) + n) % n;
        const int k = (i + 2 * n / 3 + rng.uniform(-n / 12, n / 12 + 1) + n) % n;
        cv::Point2d c;
        double r = 0;
        if (i == j || j == k || i == k || !CircleThrough(points[i], points[j], points[k], &c, &r))
            continue;
        int count = 0;
        double spread = 0;
        for (int p = 0; p < n; p += stride) {
            const double e = std::abs(Distance(points[p], c) - r);
            if (e <= kNearPx) {
                ++count;
                spread += e;
            }
        }
        if (count > bestCount || (count == bestCount && spread < bestSpread)) {
            bestCount = count;
            bestSpread = spread;
            *centre = c;
            *radius = r;
        }
    }
    return bestCount >= 3;
}

// Tukey's biweight on the geometric distances (iteratively reweighted Gauss-Newton): points
// beyond `cut` robust deviations have no weight at all.
void BiweightRefine(const std::vector<cv::Point2d>& points, cv::Point2d* centre, double* radius) {
    constexpr double kCut = 4.685;
    std::vector<double> absolute(points.size());
    for (int iteration = 0; iteration < 12; ++iteration) {
        for (size_t i = 0; i < points.size(); ++i)
            absolute[i] = std::abs(Distance(points[i], *centre) - *radius);
        const double scale = std::max(0.1, 1.4826 * Median(absolute));
        cv::Matx33d a = cv::Matx33d::zeros();
        cv::Vec3d b(0, 0, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            const cv::Point2d d = points[i] - *centre;
            const double dist = std::hypot(d.x, d.y);
            if (dist < 1e-9)
                continue;
            const double residual = dist - *radius;
            const double u = residual / (kCut * scale);
            if (std::abs(u) >= 1)
                continue;
            const double w = (1 - u * u) * (1 - u * u);
            const cv::Vec3d j(-d.x / dist, -d.y / dist, -1.0);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    a(r, c) += w * j[r] * j[c];
                b[r] -= w * j[r] * residual;
            }
        }
        cv::Vec3d step;
        if (!cv::solve(a, b, step, cv::DECOMP_CHOLESKY))
            return;
        centre->x += step[0];
        centre->y += step[1];
        *radius += step[2];
        if (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 1e-5)
            return;
    }
}

} // namespace

SCircleFit FitCircle(const std::vector<cv::Point2d>& points) {
    SCircleFit fit;
    if (points.size() < 8)
        return fit;
    std::vector<char> use(points.size(), 1);
    cv::Point2d centre;
    double radius = 0;
    if (!RobustStart(points, &centre, &radius) && !AlgebraicFit(points, use, &centre, &radius))
        return fit;
    BiweightRefine(points, &centre, &radius);
    // The inliers (within 3 robust deviations, at least 0.5 px) fitted by plain least squares,
    // once more with the inliers of that circle.
    for (int round = 0; round < 2; ++round) {
        std::vector<double> residuals(points.size()), absolute(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            residuals[i] = Distance(points[i], centre) - radius;
            absolute[i] = std::abs(residuals[i]);
        }
        const double limit = std::max(0.5, 3.0 * 1.4826 * Median(absolute));
        for (size_t i = 0; i < points.size(); ++i)
            use[i] = absolute[i] <= limit;
        GeometricRefine(points, use, &centre, &radius);
    }
    std::vector<double> absolute(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        absolute[i] = std::abs(Distance(points[i], centre) - radius);
    const double limit = std::max(0.5, 3.0 * 1.4826 * Median(absolute));
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        use[i] = absolute[i] <= limit;
        if (use[i]) {
            sum += absolute[i] * absolute[i];
            ++n;
        }
    }
    if (n < 8 || !std::isfinite(radius) || radius <= 0 || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y))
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
        basis[0] = 1.0;
        for (int h = 1; h <= maxHarmonic; ++h) {
            turn *= step;
            basis[2 * h - 1] = turn.real();
            basis[2 * h] = turn.imag();
        }
    };
    // The basis of every point as one matrix; its normal equations summed point by point over
    // the upper triangle (a few hundred points of 31 terms: a general matrix product costs
    // more in its set-up than in its sums).
    cv::Mat design(static_cast<int>(angles.size()), terms, CV_64F);
    for (size_t i = 0; i < angles.size(); ++i) {
        fillBasis(angles[i]);
        std::copy(basis.begin(), basis.end(), design.ptr<double>(static_cast<int>(i)));
    }
    for (int i = 0; i < design.rows; ++i) {
        const double* row = design.ptr<double>(i);
        for (int r = 0; r < terms; ++r) {
            double* n = normal.ptr<double>(r);
            const double value = row[r];
            for (int c = r; c < terms; ++c)
                n[c] += value * row[c];
            right.at<double>(r) += value * deviations[i];
        }
    }
    for (int r = 1; r < terms; ++r) {
        for (int c = 0; c < r; ++c)
            normal.at<double>(r, c) = normal.at<double>(c, r);
    }
    cv::Mat coefficients;
    if (!cv::solve(normal, right, coefficients, cv::DECOMP_CHOLESKY))
        return -1.0;
    // The points' noise leaks into every harmonic and would count as form: a harmonic that does
    // not stand clearly above the noise is dropped, the others lose the noise's expected share.
    double squares = 0;
    const double* coefficient = coefficients.ptr<double>();
    for (size_t i = 0; i < angles.size(); ++i) {
        const double* row = design.ptr<double>(static_cast<int>(i));
        double value = 0;
        for (int t = 0; t < terms; ++t)
            value += row[t] * coefficient[t];
        squares += (deviations[i] - value) * (deviations[i] - value);
    }
    const double n = static_cast<double>(angles.size());
    const double coefficientVariance = 2.0 * squares / (n - terms) / n;
    for (int h = 1; h <= maxHarmonic; ++h) {
        double& c = coefficients.at<double>(2 * h - 1);
        double& s = coefficients.at<double>(2 * h);
        const double power = c * c + s * s;
        const double keep = power > 12.0 * coefficientVariance
                                ? std::sqrt((power - 2.0 * coefficientVariance) / power)
                                : 0.0;
        c *= keep;
        s *= keep;
    }
    double lowest = 1e30, highest = -1e30;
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
