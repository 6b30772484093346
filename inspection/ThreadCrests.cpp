/*
 * Measures a screw's thread on the straightened silhouette. AnalyseThread turns both edges into
 * outward distances from the axis and takes depth and thresholds from their percentiles.
 * FindCrests then collects crests per edge into one shared list, FitCrests refines that list in
 * place, and EnvelopeLine and ScoreEdge derive the diameter and the quality from the refined
 * crests. The order matters: FitCrests reads the pitch and depth already stored in the result, and
 * the scoring needs the crest lines. A failing step returns early with a reason and the found flag
 * still false, though some fields may already be filled.
 */
#include "ThreadCrests.h"

#include "CrestFit.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes its own copy because nth_element reorders the values. The index is truncated and clamped
// to the last element: a share of 0.5 of four values picks index 2, the upper of the two middle
// ones. No values give 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[at];
}

struct SLine {
    double a = 0, b = 0;
    bool bValid = false;
    double At(double u) const { return a + b * u; }
};

// Least squares over the points marked in `use`. A single point, or points that all share one u,
// give a level line through their mean; no points leave the line invalid.
SLine FitLine(const std::vector<double>& u, const std::vector<double>& v,
              const std::vector<char>& use) {
    double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        if (!use[i])
            continue;
        n += 1;
        su += u[i];
        sv += v[i];
        suu += u[i] * u[i];
        suv += u[i] * v[i];
    }
    SLine line;
    const double det = n * suu - su * su;
    if (n < 1)
        return line;
    if (n < 2 || std::abs(det) < 1e-9) {
        line.a = sv / n;
        line.bValid = true;
        return line;
    }
    line.b = (n * suv - su * sv) / det;
    line.a = (sv - line.b * su) / n;
    line.bValid = true;
    return line;
}

// The crest line of one edge: crests that fall short of it (damaged) are left out.
SLine EnvelopeLine(const std::vector<SCrest>& crests, bool upper) {
    std::vector<double> u, out;
    for (const SCrest& c : crests) {
        if (c.bUpper == upper) {
            u.push_back(c.dU);
            out.push_back(c.dOut);
        }
    }
    std::vector<char> use(u.size(), 1);
    SLine line = FitLine(u, out, use);
    // The test is one-sided: a crest more than half a pixel below the line is left out, while one
    // above it stays and pulls the line outward. Each round tests all the edge's crests again, so
    // one dropped earlier can come back.
    for (int round = 0; round < 3 && line.bValid; ++round) {
        bool changed = false;
        for (size_t i = 0; i < u.size(); ++i) {
            const char keep = out[i] - line.At(u[i]) > -0.5;
            changed |= keep != use[i];
            use[i] = keep;
        }
        if (!changed)
            break;
        line = FitLine(u, out, use);
    }
    return line;
}

// Crests of one edge: `out` holds the edge's distance from the axis per column.
void FindCrests(const std::vector<double>& out, int from, int to, double depth, double middle,
                bool upper, std::vector<SCrest>& crests) {
    // Two thresholds keep ripple on a flank from splitting a crest. With roots at 40 and crests at
    // 48, a crest starts above 46 and ends only below 42. The loops negate their comparisons so
    // that a NaN column neither starts nor ends one.
    const double high = middle + depth / 4, low = middle - depth / 4;
    int u = from;
    while (u <= to && !(out[u] < low))
        ++u; // start in a root, so the first crest is whole
    while (u <= to) {
        while (u <= to && !(out[u] > high))
            ++u;
        if (u > to)
            break;
        int peak = u;
        while (u <= to && !(out[u] < low)) {
            if (!std::isnan(out[u]) && out[u] > out[peak])
                peak = u;
            ++u;
        }
        if (u > to)
            break; // the last crest runs out of the stretch
        // Apex: lines through the flanks' middle half meet.
        const double top = out[peak];
        double fit[2][5] = {}; // n, su, sv, suu, suv for the left and the right flank
        // Walks outward from the peak on each side, using samples that lie 20 to 80 percent of the
        // depth below it; for a depth of 8 px that is 1.6 to 6.4 px. This leaves out the rounded
        // top and root, and a NaN column ends the flank.
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            for (int k = peak + step; k >= from && k <= to; k += step) {
                if (std::isnan(out[k]))
                    break;
                const double drop = top - out[k];
                if (drop > 0.8 * depth)
                    break;
                if (drop < 0.2 * depth)
                    continue;
                double* f = fit[side];
                f[0] += 1;
                f[1] += k;
                f[2] += out[k];
                f[3] += double(k) * k;
                f[4] += k * out[k];
            }
        }
        // The highest sample stands as the crest unless the flank lines below give something
        // better.
        SCrest crest{static_cast<double>(peak), top, upper};
        double a[2], b[2];
        bool lines = true;
        for (int side = 0; side < 2; ++side) {
            const double* f = fit[side];
            const double det = f[0] * f[3] - f[1] * f[1];
            if (f[0] < 2 || std::abs(det) < 1e-9) {
                lines = false;
                break;
            }
            b[side] = (f[0] * f[4] - f[1] * f[2]) / det;
            a[side] = (f[2] - b[side] * f[1]) / f[0];
        }
        // Only a rising left flank and a falling right one enclose an apex; this also keeps the
        // divisions below away from zero.
        if (lines && b[0] > 1e-6 && b[1] < -1e-6) {
            // Where the flanks reach the highest sample: a flat crest holds samples between.
            const double left = (top - a[0]) / b[0], right = (top - a[1]) / b[1];
            if (right - left >= 1.5) { // a sharp crest's highest sample gives at most 1 px
                double sum = 0;
                int n = 0;
                // Averages the samples at least half a pixel inside both flanks: a top from 10 to
                // 14 uses columns 11 to 13. A top from 10.6 to 12.1 holds none, and the peak's
                // height is used.
                for (int k = static_cast<int>(std::ceil(left + 0.5));
                     k <= static_cast<int>(std::floor(right - 0.5)); ++k) {
                    if (k >= from && k <= to && !std::isnan(out[k])) {
                        sum += out[k];
                        ++n;
                    }
                }
                crest.dU = (left + right) / 2;
                crest.dOut = n > 0 ? sum / n : top;
            } else {
                const double apexU = (a[1] - a[0]) / (b[0] - b[1]);
                const double apexOut = a[0] + b[0] * apexU;
                // Nearly parallel flanks can meet far away, so the meeting point counts only near
                // the peak and at a plausible height.
                if (std::abs(apexU - peak) < 2.0 && apexOut >= top - 0.5 &&
                    apexOut <= top + depth / 4) {
                    crest.dU = apexU;
                    crest.dOut = apexOut;
                }
            }
        }
        crests.push_back(crest);
    }
}

// Quality share (sum over the expected crests) and the count of expected crests on one edge.
void ScoreEdge(const std::vector<SCrest>& crests, bool upper, const SLine& envelope, double pitch,
               double depth, double from, double to, double* sum, int* expected) {
    std::vector<double> u;
    for (const SCrest& c : crests) {
        if (c.bUpper == upper)
            u.push_back(c.dU);
    }
    if (u.empty())
        return;
    // The regular grid through the found crests: u = g0 + step * k, fitted by least squares.
    std::vector<double> index(u.size());
    std::vector<char> use(u.size(), 1);
    // Numbering by rounded distance leaves a gap for a missing crest: crests at 100, 110 and 130
    // with pitch 10 get 0, 1 and 3, so the fitted step stays 10.
    for (size_t i = 0; i < u.size(); ++i)
        index[i] = std::round((u[i] - u[0]) / pitch);
    const SLine grid = FitLine(index, u, use);
    const double g0 = grid.a;
    // A lone crest gives a level line with step 0, so the given pitch is kept and the grid starts
    // at that crest.
    if (u.size() >= 2 && grid.b > 0.5 * pitch && grid.b < 1.5 * pitch)
        pitch = grid.b;
    // Places within three quarters of a pitch of either end are not expected, since FindCrests
    // drops crests cut off there. For a stretch from 100 to 200, pitch 10 and g0 = 103, k runs
    // from 1 to 8.
    const int kFirst = static_cast<int>(std::ceil((from + 0.75 * pitch - g0) / pitch));
    const int kLast = static_cast<int>(std::floor((to - 0.75 * pitch - g0) / pitch));
    for (int k = kFirst; k <= kLast; ++k) {
        const double place = g0 + pitch * k;
        double best = 0;
        for (const SCrest& c : crests) {
            if (c.bUpper != upper || std::abs(c.dU - place) > pitch / 2)
                continue;
            const double shortBy = envelope.At(c.dU) - c.dOut;
            // Each place scores 0 or 1, so two crests near the same place count once.
            if (std::abs(c.dU - place) <= pitch / 8 && shortBy <= depth / 4)
                best = 1;
        }
        *sum += best;
        ++*expected;
    }
}

// Each crest's place and height from the blurred tooth fitted over the columns within less than
// half a pitch of it; a crest the fit does not settle on keeps what its flanks gave.
void FitCrests(const SSideView& view, const std::vector<double>& upper,
               const std::vector<double>& lower, double upperRoot, double lowerRoot,
               SThread& thread) {
    const double pitch = thread.dPitchPx, depth = thread.dDepthPx;
    // The flanks of a tooth take up about five sixteenths of the pitch each.
    const double slopeGuess = depth / (0.3 * pitch), flatGuess = 0.05 * pitch;
    // Indexed by bUpper: 0 holds the lower edge's roots, 1 the upper's.
    std::vector<double> roots[2];
    for (SCrest& crest : thread.crests) {
        // The blur the crest's columns show: the optics', the camera pixel's and the
        // straightening's where the crest lies.
        const double v = view.dAxisV + (crest.bUpper ? -crest.dOut : crest.dOut);
        // Independent blurs add as variances; a box one pixel wide has a variance of 1/12.
        const double sigma = std::sqrt(view.dBlurSigma * view.dBlurSigma + 1.0 / 12 +
                                       AxialInterpolationSpread(view, crest.dU, v));
        const SCrestFit fit =
            FitCrest(crest.bUpper ? upper : lower, crest.dU, 0.45 * pitch, sigma, crest.dOut,
                     crest.bUpper ? upperRoot : lowerRoot, slopeGuess, flatGuess);
        // A fit that moves the height by a quarter of the depth or more is refused, and its root
        // is not used either.
        if (fit.bValid && std::abs(fit.dCrest - crest.dOut) < depth / 4) {
            crest.dU = fit.dU;
            crest.dOut = fit.dCrest;
            roots[crest.bUpper].push_back(fit.dRoot);
        }
    }
    // Roots are distances from the axis, so the two medians add up to the core width. With fewer
    // than two on either edge it stays 0.
    if (roots[0].size() >= 2 && roots[1].size() >= 2)
        thread.dCorePx = Percentile(roots[0], 0.5) + Percentile(roots[1], 0.5);
}

} // namespace

SThread AnalyseThread(const SSideView& view) {
    SThread thread;
    if (!view.bFound) {
        thread.strWhy = view.strWhy;
        return thread;
    }
    // Keeps clear of the head's underside and the taper: an underside at 40.3 starts the stretch
    // at column 43, a taper at 200.7 ends it at 199.
    const int from = static_cast<int>(std::ceil(view.dHeadUnderU)) + 2;
    const int to = static_cast<int>(std::floor(view.dTaperStartU)) - 1;
    thread.dFromU = from;
    thread.dToU = to;
    if (to - from < 8) {
        thread.strWhy = "no thread between head and tail";
        return thread;
    }
    const int columns = static_cast<int>(view.top.size());
    // Full length, so that the index is the view's column; columns outside the stretch stay NaN.
    std::vector<double> upper(columns, std::nan("")), lower(columns, std::nan(""));
    std::vector<double> upperSeen, lowerSeen;
    for (int u = from; u <= to; ++u) {
        if (std::isnan(view.top[u]))
            continue;
        // Rows grow downwards, hence the opposite signs: both distances grow outwards.
        upper[u] = view.dAxisV - view.top[u];
        lower[u] = view.bottom[u] - view.dAxisV;
        upperSeen.push_back(upper[u]);
        lowerSeen.push_back(lower[u]);
    }
    // The 5th and 95th percentiles keep a few stray columns from setting the depth. With no
    // samples all four are 0, which ends in the depth check below.
    const double upperHigh = Percentile(upperSeen, 0.95), upperLow = Percentile(upperSeen, 0.05);
    const double lowerHigh = Percentile(lowerSeen, 0.95), lowerLow = Percentile(lowerSeen, 0.05);
    thread.dDepthPx = ((upperHigh - upperLow) + (lowerHigh - lowerLow)) / 2;
    if (thread.dDepthPx < 1.5) {
        thread.strWhy = "no thread crests";
        return thread;
    }
    FindCrests(upper, from, to, upperHigh - upperLow, (upperHigh + upperLow) / 2, true,
               thread.crests);
    FindCrests(lower, from, to, lowerHigh - lowerLow, (lowerHigh + lowerLow) / 2, false,
               thread.crests);
    std::vector<double> gaps;
    for (bool side : {true, false}) {
        // Restarting at NaN for each edge prevents a gap between the last upper and the first
        // lower crest.
        double previous = std::nan("");
        for (const SCrest& c : thread.crests) {
            if (c.bUpper != side)
                continue;
            if (!std::isnan(previous))
                gaps.push_back(c.dU - previous);
            previous = c.dU;
        }
    }
    if (gaps.size() < 2) {
        thread.strWhy = "too few thread crests";
        return thread;
    }
    // Most gaps are one pitch; a missing crest makes one of two.
    thread.dPitchPx = Percentile(gaps, 0.3);
    FitCrests(view, upper, lower, upperLow, lowerLow, thread);
    const SLine upperLine = EnvelopeLine(thread.crests, true);
    const SLine lowerLine = EnvelopeLine(thread.crests, false);
    if (!upperLine.bValid || !lowerLine.bValid) {
        thread.strWhy = "too few thread crests";
        return thread;
    }
    const double middle = (from + to) / 2.0;
    // The crest lines may not be parallel, so the diameter depends on the column where it is
    // taken.
    thread.dMajorPx = upperLine.At(middle) + lowerLine.At(middle);

    thread.dUpperA = view.dAxisV - upperLine.a;
    thread.dUpperB = -upperLine.b;
    thread.dLowerA = view.dAxisV + lowerLine.a;
    thread.dLowerB = lowerLine.b;
    double sum = 0;
    int expected = 0;
    // Both calls add to the same totals, so each edge weighs by its expected crests: 15 good ones
    // of 16 give 93.75.
    ScoreEdge(thread.crests, true, upperLine, thread.dPitchPx, thread.dDepthPx, from, to, &sum,
              &expected);
    ScoreEdge(thread.crests, false, lowerLine, thread.dPitchPx, thread.dDepthPx, from, to, &sum,
              &expected);
    thread.dQuality = expected > 0 ? 100.0 * sum / expected : 0.0;
    thread.bFound = true;
    return thread;
}
