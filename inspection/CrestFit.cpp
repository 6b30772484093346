#include "CrestFit.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kParams = 5; // u, crest, root, slope, half flat
constexpr int kRounds = 12;

// The ramp max(0, t) blurred by the unit Gaussian, A(t) = t Phi(t) + phi(t), and its integral
// B(t) = ((t^2 + 1) Phi(t) + t phi(t)) / 2, tabulated over |t| <= 8 (beyond, the blur no longer
// matters): the fit evaluates them some hundred thousand times a part.
class CRampTable {
public:
    CRampTable() {
        for (int k = 0; k <= kSteps; ++k) {
            const double t = -kReach + static_cast<double>(k) / kPerUnit;
            const double cdf = 0.5 * std::erfc(-t * M_SQRT1_2);
            const double pdf = std::exp(-0.5 * t * t) * (0.5 * M_2_SQRTPI * M_SQRT1_2);
            m_a[k] = t * cdf + pdf;
            m_b[k] = 0.5 * ((t * t + 1) * cdf + t * pdf);
        }
    }
    // A and B at t, linearly between the table's steps (to about 1e-6).
    void At(double t, double* a, double* b) const {
        if (t <= -kReach) {
            *a = *b = 0;
            return;
        }
        if (t >= kReach) {
            *a = t;
            *b = 0.5 * (t * t + 1);
            return;
        }
        const double x = (t + kReach) * kPerUnit;
        const int k = std::min(static_cast<int>(x), kSteps - 1);
        const double f = x - k;
        *a = m_a[k] + f * (m_a[k + 1] - m_a[k]);
        *b = m_b[k] + f * (m_b[k + 1] - m_b[k]);
    }

private:
    static constexpr double kReach = 8;
    static constexpr int kPerUnit = 256;
    static constexpr int kSteps = static_cast<int>(2 * kReach * kPerUnit);
    double m_a[kSteps + 1], m_b[kSteps + 1];
};

const CRampTable kRampTable;

// The ramp max(0, z) blurred by the Gaussian of `sigma` (value) and its integral from -infinity.
void GaussRamp(double z, double sigma, double* value, double* integral) {
    double a, b;
    kRampTable.At(z / sigma, &a, &b);
    *value = sigma * a;
    *integral = sigma * sigma * b;
}

// A ramp max(0, z) as a column sees it: blurred by the Gaussian and averaged over the column's
// pixel width; its value and its slope.
void BlurredRamp(double z, double sigma, double* value, double* slope) {
    double gHigh, gLow, iHigh, iLow;
    GaussRamp(z + 0.5, sigma, &gHigh, &iHigh);
    GaussRamp(z - 0.5, sigma, &gLow, &iLow);
    *value = iHigh - iLow;
    *slope = gHigh - gLow;
}

// The blurred tooth at column offset x and its derivatives by the parameters.
double Tooth(const double* p, double x, double sigma, double* d) {
    const double crest = p[1], root = p[2], slope = p[3], flat = p[4];
    const double flank = (crest - root) / slope; // flank length along the axis
    double t[4], c[4];
    BlurredRamp(x - flat, sigma, &t[0], &c[0]);
    BlurredRamp(x - flat - flank, sigma, &t[1], &c[1]);
    BlurredRamp(-x - flat, sigma, &t[2], &c[2]);
    BlurredRamp(-x - flat - flank, sigma, &t[3], &c[3]);
    const double ramps = t[0] - t[1] + t[2] - t[3];
    const double feet = c[1] + c[3];
    d[0] = slope * (c[0] - c[1] - c[2] + c[3]); // by u, where x = column - u
    d[1] = 1 - feet;
    d[2] = feet;
    d[3] = -ramps + flank * feet;
    d[4] = slope * (c[0] - c[1] + c[2] - c[3]);
    return crest - slope * ramps;
}

} // namespace

SCrestFit FitCrest(const std::vector<double>& out, double u, double halfSpan, double sigma,
                   double crest, double root, double slope, double halfFlat) {
    SCrestFit fit;
    // The pixel's own width is modelled apart from the rest of the blur.
    sigma = std::sqrt(std::max(sigma * sigma - 1.0 / 12, 0.01));
    const int first = std::max(0, static_cast<int>(std::ceil(u - halfSpan)));
    const int last = std::min(static_cast<int>(out.size()) - 1, static_cast<int>(u + halfSpan));
    std::vector<int> columns;
    for (int k = first; k <= last; ++k) {
        if (!std::isnan(out[k]))
            columns.push_back(k);
    }
    if (columns.size() < 2 * kParams || !(crest > root) || !(slope > 0))
        return fit;
    double p[kParams] = {u, crest, root, slope, std::max(0.0, halfFlat)};
    using Normal = cv::Matx<double, kParams, kParams>;
    using Vector = cv::Vec<double, kParams>;
    // The squared residuals at q with the normal equations of the step from there, in one pass.
    const auto evaluate = [&](const double* q, Normal& normal, Vector& gradient) {
        normal = Normal::zeros();
        gradient = Vector::all(0);
        double sum = 0;
        for (int k : columns) {
            double d[kParams];
            const double r = out[k] - Tooth(q, k - q[0], sigma, d);
            sum += r * r;
            for (int i = 0; i < kParams; ++i) {
                gradient[i] += d[i] * r;
                for (int j = i; j < kParams; ++j)
                    normal(i, j) += d[i] * d[j];
            }
        }
        for (int i = 0; i < kParams; ++i) {
            for (int j = 0; j < i; ++j)
                normal(i, j) = normal(j, i);
        }
        return sum;
    };
    Normal normal, nextNormal;
    Vector gradient, nextGradient;
    double lambda = 1e-3, current = evaluate(p, normal, gradient);
    for (int round = 0; round < kRounds; ++round) {
        bool improved = false, settled = false;
        for (int attempt = 0; attempt < 6 && !improved; ++attempt) {
            Normal damped = normal;
            for (int i = 0; i < kParams; ++i)
                damped(i, i) *= 1 + lambda;
            Vector delta;
            if (!cv::solve(damped, gradient, delta, cv::DECOMP_CHOLESKY)) {
                lambda *= 10;
                continue;
            }
            double next[kParams];
            for (int i = 0; i < kParams; ++i)
                next[i] = p[i] + delta[i];
            next[4] = std::max(next[4], 0.0);
            const bool tooth = next[3] > 0 && next[1] > next[2];
            const double nextCost = tooth ? evaluate(next, nextNormal, nextGradient) : current + 1;
            if (tooth && nextCost < current) {
                // Settled when the place and the heights move by less than a thousandth of a
                // pixel.
                settled = std::abs(delta[0]) < 1e-3 && std::abs(delta[1]) < 1e-3 &&
                          std::abs(delta[2]) < 1e-3;
                std::copy(next, next + kParams, p);
                current = nextCost;
                normal = nextNormal;
                gradient = nextGradient;
                lambda = std::max(lambda / 10, 1e-7);
                improved = true;
            } else {
                lambda *= 10;
            }
        }
        if (!improved || settled)
            break;
    }
    fit.dU = p[0];
    fit.dCrest = p[1];
    fit.dRoot = p[2];
    fit.dSlope = p[3];
    fit.dHalfFlat = p[4];
    fit.bValid = std::abs(p[0] - u) < 0.25 * halfSpan && p[4] < halfSpan &&
                 (p[1] - p[2]) / p[3] + p[4] < 1.5 * halfSpan;
    return fit;
}
