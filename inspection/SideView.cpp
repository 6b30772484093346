#include "SideView.h"

#include "Sampling.h"
#include "SideEdges.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kMarginPx = 13.0; // room for the levels beside an edge
constexpr double kMinContrastGrey = 40.0;
constexpr double kMinElongation = 1.1; // length over width of the dark shape, at least
const float kNone = std::numeric_limits<float>::quiet_NaN();

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[at];
}

double Median(const std::vector<double>& values) {
    return Percentile(values, 0.5);
}

// Mean of the values within 2 px of their median; -1 for none.
double MeanNearMedian(const std::vector<double>& values) {
    if (values.empty())
        return -1.0;
    const double median = Median(values);
    double sum = 0;
    int n = 0;
    for (double v : values) {
        if (std::abs(v - median) <= 2.0) {
            sum += v;
            ++n;
        }
    }
    return sum / n;
}

// Where the straightened picture needs pixels: the head's columns whole, the rest only in a band
// about the axis that holds the shank with its thread and tail (the rest is background).
struct SStraightBand {
    bool bValid = false;
    double dHeadLength = 0; // px along the axis from the shape's end on the head's side
    double dAxisOffset = 0; // the axis's distance from the straightening's centre, px
    double dHalf = 0;       // the band's half height about the axis, px
};

void Straighten(const cv::Mat& area, SSideView& view, double sMin, double sMax, double tMin,
                double tMax, cv::Point2d centre, const SStraightBand& band = SStraightBand()) {
    view.origin = centre + (sMin - kMarginPx) * view.axis + (tMin - kMarginPx) * view.normal;
    const int width = static_cast<int>(std::ceil(sMax - sMin + 2 * kMarginPx)) + 1;
    const int height = static_cast<int>(std::ceil(tMax - tMin + 2 * kMarginPx)) + 1;
    const auto warp = [&](const cv::Rect& part) {
        const cv::Point2d at = view.ToPicture(part.x, part.y);
        const cv::Matx23d map(view.axis.x, view.normal.x, at.x, view.axis.y, view.normal.y, at.y);
        cv::Mat into = view.straight(part);
        cv::warpAffine(area, into, map, part.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT, cv::Scalar(view.fBright));
    };
    view.straight.create(height, width, CV_8UC1);
    const int headColumns = static_cast<int>(std::ceil(kMarginPx + band.dHeadLength));
    const double axisV = band.dAxisOffset - (tMin - kMarginPx);
    const int v0 = std::max(0, static_cast<int>(std::floor(axisV - band.dHalf)));
    const int v1 = std::min(height, static_cast<int>(std::ceil(axisV + band.dHalf)) + 1);
    if (band.bValid && headColumns < width && v1 - v0 >= 16) {
        view.straight.setTo(cv::Scalar(view.fBright));
        warp(cv::Rect(0, 0, headColumns, height));
        warp(cv::Rect(headColumns, v0, width - headColumns, v1 - v0));
    } else {
        warp(cv::Rect(0, 0, width, height));
    }
    cv::transpose(view.straight, view.columns);
}

// The levels beside each column's edges, averaged over the neighbouring columns whose edge lies
// at about the same row (the light changes slowly, the noise from pixel to pixel), then each
// edge placed by its area between them.
void RefineColumns(SSideView& view) {
    const int count = view.columns.rows, height = view.columns.cols;
    constexpr int kReach = 8;        // columns either side
    constexpr double kSameRow = 8.0; // px
    std::vector<SEdgeLevels> upper(count), lower(count);
    for (int u = view.nFirstColumn; u <= view.nLastColumn; ++u) {
        if (std::isnan(view.top[u]))
            continue;
        const std::uint8_t* line = view.columns.ptr<std::uint8_t>(u);
        const int middle = static_cast<int>((view.top[u] + view.bottom[u]) / 2);
        upper[u] = EdgeLevels(line, height, view.top[u], 1, middle);
        lower[u] = EdgeLevels(line, height, view.bottom[u], -1, middle + 1);
    }
    const auto averaged = [&](const std::vector<SEdgeLevels>& levels,
                              const std::vector<float>& edge, int u) {
        SEdgeLevels mean;
        double from = 0, to = 0;
        int n = 0;
        for (int k = std::max(0, u - kReach); k <= std::min(count - 1, u + kReach); ++k) {
            if (!levels[k].bValid || std::abs(edge[k] - edge[u]) > kSameRow)
                continue;
            from += levels[k].fFrom;
            to += levels[k].fTo;
            ++n;
        }
        if (n > 0) {
            mean.fFrom = static_cast<float>(from / n);
            mean.fTo = static_cast<float>(to / n);
            mean.bValid = true;
        }
        return mean;
    };
    std::vector<float> top = view.top, bottom = view.bottom;
    for (int u = view.nFirstColumn; u <= view.nLastColumn; ++u) {
        if (std::isnan(view.top[u]))
            continue;
        const std::uint8_t* line = view.columns.ptr<std::uint8_t>(u);
        const double width = view.bottom[u] - view.top[u];
        if (width < 2 * kEdgeHalfWindow + 2)
            continue; // the two edges' windows would overlap: the crossing stays
        top[u] = static_cast<float>(
            AreaEdge(line, height, view.top[u], 1, averaged(upper, view.top, u)));
        bottom[u] = static_cast<float>(
            AreaEdge(line, height, view.bottom[u], -1, averaged(lower, view.bottom, u)));
    }
    view.top = top;
    view.bottom = bottom;
}

void ScanColumns(SSideView& view, bool refine) {
    const int count = view.columns.rows, height = view.columns.cols;
    view.top.assign(count, kNone);
    view.bottom.assign(count, kNone);
    view.nFirstColumn = count;
    view.nLastColumn = -1;
    for (int u = 0; u < count; ++u) {
        const std::uint8_t* line = view.columns.ptr<std::uint8_t>(u);
        const double top = FirstCrossing(line, 0, height - 1, view.fLevel);
        if (top < 0)
            continue;
        const double bottom = FirstCrossing(line, height - 1, 0, view.fLevel);
        if (bottom <= top)
            continue;
        view.top[u] = static_cast<float>(top);
        view.bottom[u] = static_cast<float>(bottom);
        view.nFirstColumn = std::min(view.nFirstColumn, u);
        view.nLastColumn = u;
    }
    if (refine)
        RefineColumns(view);
}

double Width(const SSideView& view, int u) {
    if (u < 0 || u >= static_cast<int>(view.top.size()) || std::isnan(view.top[u]))
        return 0.0;
    return view.bottom[u] - view.top[u];
}

// Mean width over a share of the columns at one end.
double EndWidth(const SSideView& view, bool left) {
    const int span = std::max(1, (view.nLastColumn - view.nFirstColumn) / 5);
    double sum = 0;
    for (int i = 0; i < span; ++i)
        sum += Width(view, left ? view.nFirstColumn + i : view.nLastColumn - i);
    return sum / span;
}

// Crossing along the rows [v0, v1] of the straight picture, scanning from u0 to u1: the mean of
// the rows within 2 px of their median, so a face seen slightly turned still gives its middle.
double MeanRowCrossing(const SSideView& view, int v0, int v1, int u0, int u1) {
    std::vector<double> found;
    v0 = std::max(v0, 0);
    v1 = std::min(v1, view.straight.rows - 1);
    for (int v = v0; v <= v1; ++v) {
        const std::uint8_t* line = view.straight.ptr<std::uint8_t>(v);
        const double at = FirstCrossing(line, u0, u1, view.fLevel);
        if (at >= 0)
            found.push_back(RefinedEdge(line, view.straight.cols, at, u1 >= u0 ? 1 : -1, u1));
    }
    return MeanNearMedian(found);
}

// Least-squares line v = a + b u through the edge rows of the columns [u0, u1] whose width lies
// in [wLow, wHigh].
bool FitEdgeLine(const SSideView& view, const std::vector<float>& edge, int u0, int u1, double wLow,
                 double wHigh, double* a, double* b) {
    double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
    for (int u = std::max(u0, 0); u <= u1 && u < static_cast<int>(edge.size()); ++u) {
        const double w = Width(view, u);
        if (std::isnan(edge[u]) || w < wLow || w > wHigh)
            continue;
        n += 1;
        su += u;
        sv += edge[u];
        suu += double(u) * u;
        suv += double(u) * edge[u];
    }
    const double det = n * suu - su * su;
    if (n < 2 || std::abs(det) < 1e-9)
        return false;
    *b = (n * suv - su * sv) / det;
    *a = (sv - *b * su) / n;
    return true;
}

constexpr int kBlurHalfWindow = 7; // holds the slope of blur up to 2 px

// The spread of the step's slope at an edge of row v of the straight picture (the blur along
// the axis), scanned from `crossing` towards `limit`, added to `spreads` where it fits.
void AddRowSpread(const SSideView& view, const cv::Rect& box, int v, double crossing, int step,
                  int limit, std::vector<double>& spreads) {
    if (crossing < 0)
        return;
    // Only a step the optics drew: where the searched area's border cuts the screw off, the
    // step is as sharp as the picture's edge.
    const double reach = kBlurHalfWindow + 6;
    const cv::Rect2d inside(box.x + 1, box.y + 1, box.width - 3, box.height - 3);
    if (!inside.contains(view.ToPicture(crossing - reach, v)) ||
        !inside.contains(view.ToPicture(crossing + reach, v)))
        return;
    const std::uint8_t* line = view.straight.ptr<std::uint8_t>(v);
    const int size = view.straight.cols;
    const SEdgeLevels levels = EdgeLevels(line, size, crossing, step, limit, kBlurHalfWindow);
    const double edge = AreaEdge(line, size, crossing, step, levels, kBlurHalfWindow);
    const double spread = EdgeSpread(line, size, edge, step, levels, kBlurHalfWindow);
    if (!std::isnan(spread))
        spreads.push_back(spread - AxialInterpolationSpread(view, edge, v));
}

// The optics' blur as a Gaussian's sigma: the mean spread of the steps' slope (the straightening's
// own part already taken off), less the width of the camera's pixel and that of the slope taken
// between neighbouring samples (1/12 px^2 each). A trimmed mean: a line crossed by dirt does not
// count, noise averages out.
double BlurOfSpreads(std::vector<double> spreads) {
    if (spreads.size() < 8)
        return 0.0;
    std::sort(spreads.begin(), spreads.end());
    const size_t cut = spreads.size() / 10;
    double sum = 0;
    for (size_t i = cut; i < spreads.size() - cut; ++i)
        sum += spreads[i];
    const double spread = sum / (spreads.size() - 2 * cut) - 2.0 / 12;
    return spread > 0 ? std::sqrt(spread) : 0.0;
}

// The band from the half-size view (head on the left unless `turnRound`): the head's length by
// the columns clearly wider than the shank, the rest's reach from the line through the
// shank's middle (v = a + b u there), with room for the half-size pixels.
SStraightBand CoarseBand(const SSideView& coarse, bool turnRound, double a, double b) {
    SStraightBand band;
    const int first = coarse.nFirstColumn, last = coarse.nLastColumn, span = last - first;
    std::vector<double> middle;
    for (int u = first + span * 2 / 5; u <= first + span * 3 / 5; ++u) {
        if (Width(coarse, u) > 0)
            middle.push_back(Width(coarse, u));
    }
    if (middle.size() < 4)
        return band;
    const double shank = Median(middle);
    double widest = 0;
    for (int k = 0; k <= span * 3 / 10; ++k)
        widest = std::max(widest, Width(coarse, turnRound ? last - k : first + k));
    if (widest < 1.15 * shank)
        return band;
    const double threshold = (widest + shank) / 2;
    int k = 0; // past the head's end, to where it gets narrower than the threshold
    while (k < span && Width(coarse, turnRound ? last - k : first + k) <= threshold)
        ++k;
    while (k < span && Width(coarse, turnRound ? last - k : first + k) > threshold)
        ++k;
    double reach = 0;
    for (int j = k; j <= span; ++j) {
        const int u = turnRound ? last - j : first + j;
        if (std::isnan(coarse.top[u]))
            continue;
        const double mid = a + b * u;
        reach = std::max({reach, mid - coarse.top[u], coarse.bottom[u] - mid});
    }
    // Half-size columns to full-size pixels, the margin an edge's levels need and some more.
    band.dHeadLength = 2 * (k + 3);
    band.dHalf = 2 * reach + kMarginPx + 6;
    band.bValid = true;
    return band;
}

void LocateTail(SSideView& view) {
    const int last = view.nLastColumn;
    const double core = view.dCoreWidth;
    // Back from the end to where the silhouette is nearly as wide as the shank's core.
    int taper = last;
    while (taper > view.nFirstColumn && Width(view, taper) < 0.9 * core)
        --taper;
    double nearlyCore = taper;
    const double w0 = Width(view, taper), w1 = Width(view, taper + 1);
    if (w0 > w1 && taper < last)
        nearlyCore = taper + (w0 - 0.9 * core) / (w0 - w1);
    const double endWidth = Width(view, last - 1);
    view.bPointed = endWidth < std::max(4.0, 0.12 * core); // narrower ends are a point
    // The flanks of the point (or of the chamfer of a flat end).
    double aTop = 0, bTop = 0, aBottom = 0, bBottom = 0;
    const double low = view.bPointed ? 0.2 * core : endWidth + 1.0, high = 0.85 * core;
    // Clear of the end, which the blur rounds off.
    const int end = last - 2 - static_cast<int>(std::ceil(3 * view.dBlurSigma));
    const bool flanks =
        high > low && FitEdgeLine(view, view.top, taper - 2, end, low, high, &aTop, &bTop) &&
        FitEdgeLine(view, view.bottom, taper - 2, end, low, high, &aBottom, &bBottom) &&
        bTop - bBottom > 1e-3;
    if (!view.bPointed) {
        const double half = std::max(1.0, endWidth / 2 - 1.5);
        const double tip = MeanRowCrossing(view, static_cast<int>(std::ceil(view.dAxisV - half)),
                                           static_cast<int>(std::floor(view.dAxisV + half)),
                                           view.straight.cols - 1, taper);
        view.dTipU = tip >= 0 ? tip : last + 0.5;
    } else if (flanks) {
        const double apex = (aBottom - aTop) / (bTop - bBottom);
        view.dTipU = std::abs(apex - last) < 4.0 ? apex : last + 0.5;
    } else {
        view.dTipU = last + 0.5;
    }
    view.dNearlyCoreU = nearlyCore;
    view.bTailFlanks = flanks;
    view.tailTop = {aTop, bTop};
    view.tailBottom = {aBottom, bBottom};
    view.dTaperStartU = TaperStart(view, core);
}

} // namespace

double AxialInterpolationSpread(const SSideView& view, double u, double v) {
    // The straight picture's samples nearest (u, v) and where they fall in the picture.
    const cv::Point2d at = view.ToPicture(std::round(u), std::round(v));
    const double fx = at.x - std::floor(at.x), fy = at.y - std::floor(at.y);
    return view.axis.x * view.axis.x * fx * (1 - fx) + view.axis.y * view.axis.y * fy * (1 - fy);
}

double TaperStart(const SSideView& view, double core) {
    // Where the flanks are as far apart as the core is wide.
    double start = view.dNearlyCoreU;
    if (view.bTailFlanks) {
        const double atCore = (core - (view.tailBottom[0] - view.tailTop[0])) /
                              (view.tailBottom[1] - view.tailTop[1]);
        if (std::abs(atCore - view.dNearlyCoreU) < 0.25 * core)
            start = atCore;
    }
    return std::min(start, view.dTipU);
}

double FirstCrossing(const std::uint8_t* line, int from, int to, float level) {
    const int step = to >= from ? 1 : -1;
    // Whole grey values: v > level exactly when v > floor(level).
    const int below = static_cast<int>(std::floor(level));
    int i = from;
#if CV_SIMD128
    // Sixteen samples at a time while they all lie on the first one's side and none equals the
    // level: the loop below would pass over the first fifteen of them.
    if (below >= 0 && below < 255 && std::abs(to - from) >= 16) {
        const bool over = line[from] > below;
        const bool whole = level == static_cast<float>(below); // a sample may equal it
        const cv::v_uint8x16 limit = cv::v_setall_u8(static_cast<std::uint8_t>(below));
        const auto flat = [&](const std::uint8_t* first) {
            const cv::v_uint8x16 v = cv::v_load(first);
            const bool side = over ? cv::v_check_all(v > limit) : cv::v_check_all(v <= limit);
            return side && !(whole && cv::v_check_any(v == limit));
        };
        if (step > 0) {
            while (i + 15 <= to && flat(line + i))
                i += 15;
        } else {
            while (i - 15 >= to && flat(line + i - 15))
                i -= 15;
        }
    }
#endif
    for (; i != to; i += step) {
        const bool over = line[i] > below, nextOver = line[i + step] > below;
        if (over == nextOver && line[i] != level)
            continue; // no crossing between i and the next sample: the common case, kept cheap
        const float a = line[i] - level, b = line[i + step] - level;
        if ((a > 0) != (b > 0) && a != b)
            return i + step * (a / (a - b));
        if (a == 0)
            return i;
    }
    return -1.0;
}

SSideView AnalyseSideView(const cv::Mat& grey, const cv::Rect& wanted) {
    SSideView view;
    if (grey.empty() || grey.type() != CV_8UC1) {
        view.strWhy = "no picture";
        return view;
    }
    const cv::Rect box = wanted & cv::Rect(0, 0, grey.cols, grey.rows);
    if (wanted.width <= 0 || wanted.height <= 0 || box.width < 16 || box.height < 16) {
        view.strWhy = "side region empty or outside the picture";
        return view;
    }
    const cv::Mat area = grey(box);
    // The grey levels and the shape's rough place and direction come from a half-size copy
    // (the edges' own levels are taken beside them later).
    cv::Mat half, dark;
    cv::resize(area, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    const SGreyClasses classes = SplitGreyClasses(half);
    if (!classes.bValid || classes.dBright - classes.dDark < kMinContrastGrey) {
        view.strWhy = kNoScrewInSideView;
        return view;
    }
    view.fDark = static_cast<float>(classes.dDark);
    view.fBright = static_cast<float>(classes.dBright);
    view.fLevel = (view.fDark + view.fBright) / 2;
    cv::threshold(half, dark, view.fLevel, 255, cv::THRESH_BINARY_INV);
    // The largest dark shape by the area its outline holds (outlines are much cheaper than
    // labelling every pixel); its moments from the outline.
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(dark, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const std::vector<cv::Point>* outline = nullptr;
    cv::Moments moments;
    for (const std::vector<cv::Point>& candidate : outlines) {
        const cv::Moments m = cv::moments(candidate);
        if (m.m00 > moments.m00) {
            moments = m;
            outline = &candidate;
        }
    }
    if (!outline || moments.m00 < 50) {
        view.strWhy = kNoScrewInSideView;
        return view;
    }
    // A half-size pixel i covers the pixels 2 i and 2 i + 1.
    const cv::Point2d centre(2 * moments.m10 / moments.m00 + 0.5,
                             2 * moments.m01 / moments.m00 + 0.5);
    const double angle = 0.5 * std::atan2(2 * moments.mu11, moments.mu20 - moments.mu02);
    const double common = (moments.mu20 + moments.mu02) / 2;
    const double spread =
        std::sqrt(std::pow((moments.mu20 - moments.mu02) / 2, 2) + moments.mu11 * moments.mu11);
    if (common - spread <= 0 || std::sqrt((common + spread) / (common - spread)) < kMinElongation) {
        view.strWhy = "dark shape is no screw";
        return view;
    }
    view.axis = cv::Point2d(std::cos(angle), std::sin(angle));
    if (view.axis.x < 0)
        view.axis = -view.axis;
    view.normal = cv::Point2d(-view.axis.y, view.axis.x);
    // The extents along and across the axis are reached on the outline.
    double sMin = 1e9, sMax = -1e9, tMin = 1e9, tMax = -1e9;
    for (const cv::Point& p : *outline) {
        const cv::Point2d d(2 * p.x + 0.5 - centre.x, 2 * p.y + 0.5 - centre.y);
        const double s = d.dot(view.axis), t = d.dot(view.normal);
        sMin = std::min(sMin, s);
        sMax = std::max(sMax, s);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // A half-size pixel reaches 1.5 px beyond its centre.
    sMin -= 1.5;
    tMin -= 1.5;
    sMax += 1.5;
    tMax += 1.5;
    // A first, half-size straightening tells which end the head is and how the axis leans.
    {
        SSideView coarse = view;
        Straighten(half, coarse, sMin / 2, sMax / 2, tMin / 2, tMax / 2,
                   (centre - cv::Point2d(0.5, 0.5)) / 2);
        ScanColumns(coarse, false);
        view.top = coarse.top;
        view.bottom = coarse.bottom;
        view.nFirstColumn = coarse.nFirstColumn;
        view.nLastColumn = coarse.nLastColumn;
    }
    if (view.nLastColumn - view.nFirstColumn < 8) {
        view.strWhy = "dark shape is no screw";
        return view;
    }
    // The head is the wider end: the picture is turned round when it lies on the right. The
    // shape's principal axis leans when the head is wide: the axis is turned onto the line
    // through the middle of the shank's stretch. Then it is straightened once more.
    const bool turnRound = EndWidth(view, false) > EndWidth(view, true);
    double lean = 0, leanA = 0, leanB = 0;
    {
        const int first = view.nFirstColumn, span = view.nLastColumn - first;
        const int from = first + span * (turnRound ? 15 : 30) / 100;
        const int to = first + span * (turnRound ? 70 : 85) / 100;
        double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
        for (int u = from; u <= to; ++u) {
            if (std::isnan(view.top[u]))
                continue;
            const double v = (view.top[u] + view.bottom[u]) / 2;
            n += 1;
            su += u;
            sv += v;
            suu += double(u) * u;
            suv += u * v;
        }
        const double det = n * suu - su * su;
        if (n > 8 && std::abs(det) > 1e-9) {
            leanB = (n * suv - su * sv) / det;
            leanA = (sv - leanB * su) / n;
            lean = std::atan(leanB);
        }
    }
    cv::Point2d axis = view.axis * std::cos(lean) + view.normal * std::sin(lean);
    if (turnRound)
        axis = -axis;
    // Extents along the new axis from the corners of the first canonical frame's shape.
    const double sMid = (sMin + sMax) / 2, tMid = (tMin + tMax) / 2;
    const double halfS = (sMax - sMin) / 2, halfT = (tMax - tMin) / 2;
    const double reachS = halfS * std::abs(std::cos(lean)) + halfT * std::abs(std::sin(lean));
    const double reachT = halfS * std::abs(std::sin(lean)) + halfT * std::abs(std::cos(lean));
    const cv::Point2d reachCentre = centre + sMid * view.axis + tMid * view.normal;
    SStraightBand band = CoarseBand(view, turnRound, leanA, leanB);
    view.axis = axis;
    view.normal = cv::Point2d(-axis.y, axis.x);
    if (band.bValid) {
        // The axis through the shape's centre; the head's end lies no nearer than the extent's
        // corner allows.
        band.dAxisOffset = (centre - reachCentre).dot(view.normal);
        band.dHeadLength += 2 * halfT * std::abs(std::sin(lean)) + 4;
    }
    Straighten(area, view, -reachS, reachS, -reachT, reachT, reachCentre, band);
    ScanColumns(view, true);
    // The picture's coordinates, not the area's.
    view.origin += cv::Point2d(box.x, box.y);

    // Shank widths from the middle stretch, the head from the columns wider than both.
    const int first = view.nFirstColumn, last = view.nLastColumn, span = last - first;
    std::vector<double> middle, middleAxis;
    for (int u = first + span * 2 / 5; u <= first + span * 7 / 10; ++u) {
        if (Width(view, u) > 0) {
            middle.push_back(Width(view, u));
            middleAxis.push_back((view.top[u] + view.bottom[u]) / 2);
        }
    }
    if (middle.size() < 4) {
        view.strWhy = "shank not found";
        return view;
    }
    view.dAxisV = Median(middleAxis);
    // Each edge's crests and roots on its own: the far side's crests lie half a pitch along.
    std::vector<double> upper, lower;
    for (int u = first + span * 2 / 5; u <= first + span * 7 / 10; ++u) {
        if (Width(view, u) > 0) {
            upper.push_back(view.dAxisV - view.top[u]);
            lower.push_back(view.bottom[u] - view.dAxisV);
        }
    }
    view.dShankWidth = Percentile(upper, 0.95) + Percentile(lower, 0.95);
    view.dCoreWidth = Percentile(upper, 0.05) + Percentile(lower, 0.05);
    double widest = 0;
    for (int u = first; u <= first + span * 3 / 10; ++u)
        widest = std::max(widest, Width(view, u));
    const double headThreshold = (widest + view.dShankWidth) / 2;
    if (widest < view.dShankWidth * 1.15) {
        view.strWhy = "head not found";
        return view;
    }
    // The first columns may only graze the head's end face.
    int headStart = first;
    while (headStart < last && Width(view, headStart) <= headThreshold)
        ++headStart;
    int headEnd = headStart;
    while (headEnd < last && Width(view, headEnd + 1) > headThreshold)
        ++headEnd;
    std::vector<double> headWidths;
    const int headSpan = headEnd - headStart;
    for (int u = headStart + headSpan / 5; u <= headEnd - headSpan / 5; ++u)
        headWidths.push_back(Width(view, u));
    view.dHeadWidth = Median(headWidths);
    const double headHalf = view.dHeadWidth / 2;
    const double top =
        MeanRowCrossing(view, static_cast<int>(std::ceil(view.dAxisV - headHalf / 2)),
                        static_cast<int>(std::floor(view.dAxisV + headHalf / 2)), 0, headEnd);
    view.dHeadTopU = top >= 0 ? top : first;
    // The blur along the axis (the direction the thread's crests are fitted in) from the
    // head's top face and underside, both straight across the axis.
    std::vector<double> spreads;
    for (int v = static_cast<int>(std::ceil(view.dAxisV - headHalf / 2));
         v <= static_cast<int>(std::floor(view.dAxisV + headHalf / 2)); ++v) {
        if (v >= 0 && v < view.straight.rows)
            AddRowSpread(view, box, v,
                         FirstCrossing(view.straight.ptr<std::uint8_t>(v), 0, headEnd, view.fLevel),
                         1, headEnd, spreads);
    }
    // The underside from rows that cross the head beside the shank, above and below it,
    // scanned from inside the head (clear of its top face).
    const double inner = view.dShankWidth / 2 + 2, outer = 0.85 * headHalf;
    std::vector<double> under;
    for (int side : {-1, 1}) {
        const int v0 = static_cast<int>(std::ceil(view.dAxisV + side * (side < 0 ? outer : inner)));
        const int v1 =
            static_cast<int>(std::floor(view.dAxisV + side * (side < 0 ? inner : outer)));
        for (int v = std::max(v0, 0); v <= v1 && v < view.straight.rows; ++v) {
            const std::uint8_t* line = view.straight.ptr<std::uint8_t>(v);
            // From inside the head on this row: where the row enters it may lie beyond the
            // head's top face (a region's border cutting the head off at a slant).
            const double in = FirstCrossing(line, 0, view.straight.cols - 1, view.fLevel);
            const int start = static_cast<int>(std::ceil(std::max(in, view.dHeadTopU))) + 2;
            const double at = start < view.straight.cols - 1
                                  ? FirstCrossing(line, start, view.straight.cols - 1, view.fLevel)
                                  : -1.0;
            if (at >= 0)
                under.push_back(
                    RefinedEdge(line, view.straight.cols, at, 1, view.straight.cols - 1));
            AddRowSpread(view, box, v, at, 1, view.straight.cols - 1, spreads);
        }
    }
    view.dHeadUnderU = under.empty() ? headEnd + 0.5 : MeanNearMedian(under);
    view.dBlurSigma = BlurOfSpreads(std::move(spreads));
    LocateTail(view);
    view.bFound = true;
    return view;
}
