#include "CoarseSearch.h"

#include "Warp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

namespace {

constexpr int kDirections = 360; // rows of the polar spectrum: one degree each
constexpr double kPi = 3.14159265358979323846;
// Turn peaks of the spectra that are tried.
constexpr int kTurnCandidates = 3;
constexpr double kSamePeakDeg = 3;

// Swaps the quadrants so that the zero frequency lies in the middle.
void CentreSpectrum(cv::Mat& spectrum) {
    const int cx = spectrum.cols / 2, cy = spectrum.rows / 2;
    cv::Mat q0(spectrum, cv::Rect(0, 0, cx, cy)), q1(spectrum, cv::Rect(cx, 0, cx, cy));
    cv::Mat q2(spectrum, cv::Rect(0, cy, cx, cy)), q3(spectrum, cv::Rect(cx, cy, cx, cy));
    cv::Mat swap;
    q0.copyTo(swap);
    q3.copyTo(q0);
    swap.copyTo(q3);
    q1.copyTo(swap);
    q2.copyTo(q1);
    swap.copyTo(q2);
}

double WrapDeg(double angle) {
    while (angle > 180) {
        angle -= 360;
    }
    while (angle <= -180) {
        angle += 360;
    }
    return angle;
}

} // namespace

cv::Mat PolarSpectrum(const cv::Mat& coarse) {
    // A square, even-sized frame keeps the frequency grid the same in both directions, so a turn
    // of the picture turns its spectrum by the same angle.
    int side = cv::getOptimalDFTSize(std::max(coarse.cols, coarse.rows));
    side += side % 2;
    cv::Mat window;
    cv::createHanningWindow(window, coarse.size(), CV_32F);
    cv::Mat square = cv::Mat::zeros(side, side, CV_32F);
    cv::multiply(coarse, window,
                 square(cv::Rect((side - coarse.cols) / 2, (side - coarse.rows) / 2, coarse.cols,
                                 coarse.rows)));
    cv::Mat complex;
    cv::dft(square, complex, cv::DFT_COMPLEX_OUTPUT);
    cv::Mat planes[2];
    cv::split(complex, planes);
    cv::Mat magnitude;
    cv::magnitude(planes[0], planes[1], magnitude);
    magnitude += 1.0f;
    cv::log(magnitude, magnitude);
    CentreSpectrum(magnitude);
    const double radius = side / 2.0;
    cv::Mat polar;
    cv::warpPolar(magnitude, polar, cv::Size(int(radius), kDirections),
                  cv::Point2f(float(side / 2), float(side / 2)), radius,
                  cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR);
    // The lowest frequencies belong to the picture's frame and brightness, the highest mostly
    // to noise: keep the band between.
    const int from = std::max(2, int(radius * 0.08)), to = int(radius * 0.8);
    return polar.colRange(from, to).clone();
}

namespace {

// The strongest peaks of the circular phase correlation of two polar spectra along the
// direction axis (no shift along the frequency axis), in degrees, strongest first. The target's
// spectrum comes transformed (TurnTransform).
std::vector<double> TurnPeaksDeg(const cv::Mat& targetTransform, const cv::Mat& liveSpectrum,
                                 int count) {
    cv::Mat b, cross;
    cv::dft(liveSpectrum, b, cv::DFT_COMPLEX_OUTPUT);
    cv::mulSpectrums(b, targetTransform, cross, 0, true);
    // Only columns 0, 1 and -1 of the correlation surface are used: each is a sum over the
    // frequency axis (with its phase) followed by a transform along the direction axis, which
    // is far cheaper than the whole inverse transform.
    const int rows = cross.rows, cols = cross.cols;
    std::vector<double> cosines(static_cast<size_t>(cols)), sines(static_cast<size_t>(cols));
    for (int v = 0; v < cols; ++v) {
        cosines[size_t(v)] = std::cos(2 * kPi * v / cols);
        sines[size_t(v)] = std::sin(2 * kPi * v / cols);
    }
    cv::Mat sums(3, rows, CV_64FC2); // rows: column 0, column 1, column -1
    for (int u = 0; u < rows; ++u) {
        const cv::Vec2f* z = cross.ptr<cv::Vec2f>(u);
        double re0 = 0, im0 = 0, re1 = 0, im1 = 0, reM = 0, imM = 0;
        for (int v = 0; v < cols; ++v) {
            const float size = std::sqrt(z[v][0] * z[v][0] + z[v][1] * z[v][1]) + 1e-9f;
            const double re = z[v][0] / size, im = z[v][1] / size;
            const double c = cosines[size_t(v)], s = sines[size_t(v)];
            re0 += re;
            im0 += im;
            re1 += re * c - im * s; // times e^(+i 2 pi v / cols)
            im1 += re * s + im * c;
            reM += re * c + im * s; // times e^(-i 2 pi v / cols)
            imM += im * c - re * s;
        }
        sums.at<cv::Vec2d>(0, u) = {re0, im0};
        sums.at<cv::Vec2d>(1, u) = {re1, im1};
        sums.at<cv::Vec2d>(2, u) = {reM, imM};
    }
    cv::Mat columns;
    cv::dft(sums, columns, cv::DFT_INVERSE | cv::DFT_ROWS | cv::DFT_SCALE);
    const double scale = 1.0 / cols;
    std::vector<double> profile(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        profile[size_t(r)] =
            scale * (columns.at<cv::Vec2d>(0, r)[0] +
                     0.5 * (columns.at<cv::Vec2d>(1, r)[0] + columns.at<cv::Vec2d>(2, r)[0]));
    }
    std::vector<std::pair<double, double>> peaks; // strength, row with sub-row offset
    for (int r = 0; r < rows; ++r) {
        const double before = profile[(r + rows - 1) % rows], here = profile[r],
                     after = profile[(r + 1) % rows];
        if (here > before && here >= after) {
            const double curve = before - 2 * here + after;
            const double offset = curve < 0 ? 0.5 * (before - after) / curve : 0;
            peaks.emplace_back(here, r + offset);
        }
    }
    std::sort(peaks.begin(), peaks.end(), [](const auto& x, const auto& y) { return x > y; });
    std::vector<double> turns;
    for (const auto& peak : peaks) {
        // Rows count directions clockwise on screen (y points down); turns count the other way.
        const double turn = WrapDeg(-peak.second * 360.0 / rows);
        // Each turn is tried with its half-turn partner: skip peaks close to a stronger one.
        const bool bNear = std::any_of(turns.begin(), turns.end(), [turn](double other) {
            const double apart = std::abs(WrapDeg(turn - other));
            return std::min(apart, 180 - apart) < kSamePeakDeg;
        });
        if (!bNear) {
            turns.push_back(turn);
        }
        if (int(turns.size()) == count) {
            break;
        }
    }
    return turns;
}

// Normalised correlation of the target and the live picture brought back by `motion`; -1 when
// they hardly overlap.
double Agreement(const cv::Mat& target, const cv::Mat& live, const SMotion& motion) {
    SWarped back;
    WarpLive(live, motion, back);
    return Overlap(back) < 0.25 ? -1 : Correlation(target, back);
}

} // namespace

CTurnShift::CTurnShift(const cv::Mat& target) {
    cv::createHanningWindow(m_window, target.size(), CV_32F);
    cv::Mat windowed;
    cv::multiply(target, m_window, windowed);
    cv::dft(windowed, m_targetTransform, cv::DFT_COMPLEX_OUTPUT);
    const auto phases = [](int count) {
        std::vector<std::complex<double>> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            out[size_t(i)] = std::polar(1.0, -2 * kPi * i / count);
        }
        return out;
    };
    m_columnPhases = phases(m_targetTransform.cols);
    m_rowPhases = phases(m_targetTransform.rows);
}

namespace {

// The shift of a phase-only cross-power spectrum's peak from the middle (5 x 5 centroid).
cv::Point2d PeakShift(cv::Mat& cross) {
    for (int r = 0; r < cross.rows; ++r) {
        cv::Vec2f* z = cross.ptr<cv::Vec2f>(r);
        for (int c = 0; c < cross.cols; ++c) {
            const float size = std::sqrt(z[c][0] * z[c][0] + z[c][1] * z[c][1]) + FLT_EPSILON;
            z[c] /= size;
        }
    }
    cv::Mat surface;
    cv::idft(cross, surface, cv::DFT_REAL_OUTPUT);
    CentreSpectrum(surface);
    cv::Point peak;
    cv::minMaxLoc(surface, nullptr, nullptr, nullptr, &peak);
    double sumX = 0, sumY = 0, sum = 0;
    for (int y = std::max(0, peak.y - 2); y <= std::min(surface.rows - 1, peak.y + 2); ++y) {
        const float* row = surface.ptr<float>(y);
        for (int x = std::max(0, peak.x - 2); x <= std::min(surface.cols - 1, peak.x + 2); ++x) {
            sumX += double(x) * row[x];
            sumY += double(y) * row[x];
            sum += row[x];
        }
    }
    sum += DBL_EPSILON;
    return {surface.cols / 2.0 - sumX / sum, surface.rows / 2.0 - sumY / sum};
}

// The motion of a turn whose turned-back live picture lies `shift` from the target:
// turnedBack(q) = target(q - R^-1 d), so the shift is R^-1 d.
SMotion TurnedBy(double angleRad, cv::Point2d shift) {
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    return {angleRad, c * shift.x + s * shift.y, -s * shift.x + c * shift.y};
}

} // namespace

cv::Mat CTurnShift::TurnedBackTransform(const cv::Mat& live, double angleRad) const {
    SWarped back; // 0 where the turned picture does not reach
    WarpLive(live, {angleRad, 0, 0}, back);
    cv::Mat turnedBack, transform;
    cv::multiply(back.image, m_window, turnedBack);
    cv::dft(turnedBack, transform, cv::DFT_COMPLEX_OUTPUT);
    return transform;
}

SMotion CTurnShift::Find(const cv::Mat& live, double angleRad) const {
    // Phase correlation: the cross-power spectrum reduced to its phase, transformed back.
    cv::Mat cross;
    cv::mulSpectrums(m_targetTransform, TurnedBackTransform(live, angleRad), cross, 0, true);
    return TurnedBy(angleRad, PeakShift(cross));
}

std::pair<SMotion, SMotion> CTurnShift::FindWithHalfTurn(const cv::Mat& live, double angleRad,
                                                         double halfTurnRad) const {
    const cv::Mat transform = TurnedBackTransform(live, angleRad);
    cv::Mat cross, crossHalf(transform.size(), transform.type());
    cv::mulSpectrums(m_targetTransform, transform, cross, 0, true);
    // Turned back half a turn further, the picture is the same mirrored through its centre
    // (x -> cols - 1 - x, y -> rows - 1 - y; the window is symmetric): its transform is
    // conj(F) e^(i 2 pi (u / cols + v / rows)), so its cross-power spectrum is
    // T F e^(-i 2 pi (u / cols + v / rows)).
    const int rows = transform.rows, cols = transform.cols;
    for (int v = 0; v < rows; ++v) {
        const cv::Vec2f* t = m_targetTransform.ptr<cv::Vec2f>(v);
        const cv::Vec2f* f = transform.ptr<cv::Vec2f>(v);
        cv::Vec2f* out = crossHalf.ptr<cv::Vec2f>(v);
        const std::complex<double> rowPhase = m_rowPhases[size_t(v)];
        for (int u = 0; u < cols; ++u) {
            const std::complex<double> phase = rowPhase * m_columnPhases[size_t(u)];
            const double pr = phase.real(), pi = phase.imag();
            const double tfr = double(t[u][0]) * f[u][0] - double(t[u][1]) * f[u][1];
            const double tfi = double(t[u][0]) * f[u][1] + double(t[u][1]) * f[u][0];
            out[u] = cv::Vec2f(float(tfr * pr - tfi * pi), float(tfr * pi + tfi * pr));
        }
    }
    return {TurnedBy(angleRad, PeakShift(cross)), TurnedBy(halfTurnRad, PeakShift(crossHalf))};
}

cv::Mat TurnTransform(const cv::Mat& spectrum) {
    cv::Mat transform;
    cv::dft(spectrum, transform, cv::DFT_COMPLEX_OUTPUT);
    return transform;
}

std::vector<SCandidate> CoarseCandidates(const CTurnShift& shifts, const cv::Mat& target,
                                         const cv::Mat& targetTransform, const cv::Mat& live,
                                         const cv::Mat& liveSpectrum) {
    // A magnitude spectrum is symmetric, so each turn is known up to half a turn; symmetric
    // parts (a hexagon recess) give several peaks. Each candidate gets its shift from the
    // turned-back live picture and is judged by what remains unexplained (1 - correlation).
    std::vector<SCandidate> candidates;
    for (double peakDeg : TurnPeaksDeg(targetTransform, liveSpectrum, kTurnCandidates)) {
        const auto [motion, halfTurn] =
            shifts.FindWithHalfTurn(live, peakDeg * kPi / 180, WrapDeg(peakDeg + 180) * kPi / 180);
        for (const SMotion& candidate : {motion, halfTurn}) {
            candidates.push_back({candidate, 1 - Agreement(target, live, candidate)});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const SCandidate& a, const SCandidate& b) { return a.remainder < b.remainder; });
    return candidates;
}
