#include "HeadSurface.h"

#include "InspectReasons.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kEdgeMarginPx = 3.0;
constexpr int kBinsPerPx = 4;         // radial bins of the ring profile
constexpr double kPlatingShare = 0.8; // of the head's radius, for the plating grey

} // namespace

SHeadSurface InspectHeadSurface(const cv::Mat& grey, const SCircleFit& head, const cv::Mat& exclude,
                                const cv::Rect& excludeBox, double minStepGrey, double minAreaPx) {
    SHeadSurface surface;
    if (grey.empty() || grey.type() != CV_8UC1 || !head.bValid) {
        surface.strWhy = reason::kHeadEdgeNotFound;
        return surface;
    }
    const double radius = head.dRadius - kEdgeMarginPx;
    if (radius < 3) {
        surface.strWhy = "head too small";
        return surface;
    }
    const cv::Rect box = cv::Rect(cvFloor(head.centre.x - radius), cvFloor(head.centre.y - radius),
                                  2 * cvCeil(radius) + 2, 2 * cvCeil(radius) + 2) &
                         cv::Rect(0, 0, grey.cols, grey.rows);
    if (box.area() == 0) {
        surface.strWhy = "head outside the picture";
        return surface;
    }
    // Which pixels are surface, and their radial bin.
    cv::Mat bins(box.size(), CV_32S);
    std::fill_n(bins.ptr<int>(), bins.total(), -1); // a new Mat is continuous
    const int binCount = static_cast<int>(radius * kBinsPerPx) + 2;
    std::vector<double> binSum(binCount, 0.0), binCount2(binCount, 0.0);
    // The rings' sums in whole numbers, even and odd columns apart: neighbouring pixels mostly
    // share a bin, and adding into one table made each pixel wait for the last one's store.
    // Whole numbers, so the sums are exactly those of one pass in doubles.
    std::vector<std::int64_t> wholeSums[2] = {std::vector<std::int64_t>(binCount, 0),
                                              std::vector<std::int64_t>(binCount, 0)};
    std::vector<std::int64_t> wholeCounts[2] = {std::vector<std::int64_t>(binCount, 0),
                                                std::vector<std::int64_t>(binCount, 0)};
    for (int y = 0; y < box.height; ++y) {
        const std::uint8_t* g = grey.ptr<std::uint8_t>(box.y + y) + box.x;
        int* b = bins.ptr<int>(y);
        const int ey = box.y + y - excludeBox.y;
        const std::uint8_t* e = !exclude.empty() && ey >= 0 && ey < exclude.rows
                                    ? exclude.ptr<std::uint8_t>(ey)
                                    : nullptr;
        const double dy = box.y + y - head.centre.y;
        // Only the row's span inside the disc is visited.
        const double halfChord = radius * radius - dy * dy;
        if (halfChord < 0)
            continue;
        const double reach = std::sqrt(halfChord);
        const int x0 = std::max(0, cvCeil(head.centre.x - reach) - box.x);
        const int x1 = std::min(box.width - 1, cvFloor(head.centre.x + reach) - box.x);
        for (int x = x0; x <= x1; ++x) {
            const double dx = box.x + x - head.centre.x;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > radius)
                continue;
            const int ex = box.x + x - excludeBox.x;
            if (e && ex >= 0 && ex < exclude.cols && e[ex])
                continue;
            const int bin = static_cast<int>(r * kBinsPerPx);
            b[x] = bin;
            wholeSums[x & 1][bin] += g[x];
            wholeCounts[x & 1][bin] += 1;
        }
    }
    for (int i = 0; i < binCount; ++i) {
        binSum[i] = static_cast<double>(wholeSums[0][i] + wholeSums[1][i]);
        binCount2[i] = static_cast<double>(wholeCounts[0][i] + wholeCounts[1][i]);
    }
    // The ring profile; empty bins take the nearest filled one.
    std::vector<float> profile(binCount, -1.0f);
    for (int i = 0; i < binCount; ++i) {
        if (binCount2[i] > 0)
            profile[i] = static_cast<float>(binSum[i] / binCount2[i]);
    }
    for (int i = 1; i < binCount; ++i) {
        if (profile[i] < 0)
            profile[i] = profile[i - 1];
    }
    for (int i = binCount - 2; i >= 0; --i) {
        if (profile[i] < 0)
            profile[i] = profile[i + 1];
    }
    // Uneven light: a tilt of the light across the head, 1 + a u + b v (u, v across the head,
    // -1..1), fitted to how the pixels depart from their ring; then the rings again under it.
    const double cx = head.centre.x - box.x, cy = head.centre.y - box.y;
    const auto across = [&](double offset) { return offset / radius; };
    // Every other pixel of every other row is plenty for two numbers.
    double suu = 0, suv = 0, svv = 0, su = 0, sv = 0;
    for (int y = 0; y < box.height; y += 2) {
        const std::uint8_t* g = grey.ptr<std::uint8_t>(box.y + y) + box.x;
        const int* b = bins.ptr<int>(y);
        const double v = across(y - cy);
        for (int x = 0; x < box.width; x += 2) {
            if (b[x] < 0)
                continue;
            const double p = profile[b[x]], d = g[x] - p;
            if (std::abs(d) > 3 * minStepGrey)
                continue; // a blemish, not the light
            const double u = across(x - cx);
            suu += p * p * u * u;
            suv += p * p * u * v;
            svv += p * p * v * v;
            su += p * u * d;
            sv += p * v * d;
        }
    }
    const double determinant = suu * svv - suv * suv;
    const double tiltU = determinant > 0 ? (su * svv - sv * suv) / determinant : 0.0;
    const double tiltV = determinant > 0 ? (sv * suu - su * suv) / determinant : 0.0;
    // Light that stays within half a percent over the head counts as even.
    const bool tilted = std::abs(tiltU) + std::abs(tiltV) > 0.005;
    const float stepU = tilted ? static_cast<float>(tiltU / radius) : 0.0f;
    const auto rowLight = [&](int y) { // at x = 0 of the row
        return tilted ? static_cast<float>(1.0 + tiltU * across(-cx) + tiltV * across(y - cy))
                      : 1.0f;
    };
    if (tilted) {
        std::fill(binSum.begin(), binSum.end(), 0.0);
        for (int y = 0; y < box.height; ++y) {
            const std::uint8_t* g = grey.ptr<std::uint8_t>(box.y + y) + box.x;
            const int* b = bins.ptr<int>(y);
            float lit = rowLight(y);
            for (int x = 0; x < box.width; ++x, lit += stepU) {
                if (b[x] >= 0)
                    binSum[b[x]] += g[x] / lit;
            }
        }
        for (int i = 0; i < binCount; ++i) {
            if (binCount2[i] > 0)
                profile[i] = static_cast<float>(binSum[i] / binCount2[i]);
        }
    }
    // Pixels departing from their ring under that light, and (for when no blemish turns up)
    // the plating sums.
    const double platingRadius = kPlatingShare * head.dRadius;
    const int platingBins = static_cast<int>(platingRadius * kBinsPerPx);
    cv::Mat marks = cv::Mat::zeros(box.size(), CV_8UC1);
    std::vector<cv::Point> marked;     // in raster order
    std::int64_t total = 0, count = 0; // whole numbers: the sums vectorise
    // Under even light every pixel's light is 1: the loop then carries no running light from
    // pixel to pixel (a chain of additions that each pixel waited for).
    const auto markRow = [&](int y, auto lightAt) {
        const std::uint8_t* g = grey.ptr<std::uint8_t>(box.y + y) + box.x;
        const int* b = bins.ptr<int>(y);
        std::uint8_t* m = marks.ptr<std::uint8_t>(y);
        for (int x = 0; x < box.width; ++x) {
            const float lit = lightAt(x);
            if (b[x] < 0)
                continue;
            if (b[x] < platingBins) {
                total += g[x];
                count += 1;
            }
            if (std::abs(g[x] - profile[b[x]] * lit) >= minStepGrey) {
                m[x] = 255;
                marked.emplace_back(x, y);
            }
        }
    };
    for (int y = 0; y < box.height; ++y) {
        if (tilted) {
            float lit = rowLight(y);
            markRow(y, [&](int) {
                const float now = lit;
                lit += stepU;
                return now;
            });
        } else {
            markRow(y, [](int) { return 1.0f; });
        }
    }
    // The marks' connected spots (8 neighbours), grown from the marked pixels alone: they are
    // few and scattered, and labelling the whole box cost more than everything else here. A
    // spot large enough is a blemish and its pixels become 128; smaller ones become 64.
    std::vector<cv::Point> spot, pending;
    for (const cv::Point& seed : marked) {
        if (marks.at<std::uint8_t>(seed) != 255)
            continue;
        spot.clear();
        pending.assign(1, seed);
        marks.at<std::uint8_t>(seed) = 64;
        while (!pending.empty()) {
            const cv::Point p = pending.back();
            pending.pop_back();
            spot.push_back(p);
            for (int dy = -1; dy <= 1; ++dy) {
                const int y = p.y + dy;
                if (y < 0 || y >= box.height)
                    continue;
                std::uint8_t* m = marks.ptr<std::uint8_t>(y);
                for (int x = std::max(0, p.x - 1); x <= std::min(box.width - 1, p.x + 1); ++x) {
                    if (m[x] == 255) {
                        m[x] = 64;
                        pending.emplace_back(x, y);
                    }
                }
            }
        }
        const double area = static_cast<double>(spot.size());
        if (area < minAreaPx)
            continue;
        double sumX = 0, sumY = 0;
        for (const cv::Point& p : spot) {
            sumX += p.x;
            sumY += p.y;
            marks.at<std::uint8_t>(p) = 128;
        }
        SBlemish blemish;
        blemish.centre = cv::Point2d(sumX / area + box.x, sumY / area + box.y);
        blemish.dAreaPx = area;
        blemish.dRadiusPx = std::sqrt(area / CV_PI);
        surface.blemishes.push_back(blemish);
    }
    // Plating: the inner surface without the blemishes and a margin around them.
    if (!surface.blemishes.empty()) {
        cv::Mat blemishes = marks == 128;
        cv::dilate(blemishes, blemishes, cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
        total = 0;
        count = 0;
        for (int y = 0; y < box.height; ++y) {
            const std::uint8_t* g = grey.ptr<std::uint8_t>(box.y + y) + box.x;
            const int* b = bins.ptr<int>(y);
            const std::uint8_t* m = blemishes.ptr<std::uint8_t>(y);
            for (int x = 0; x < box.width; ++x) {
                if (b[x] >= 0 && !m[x] && b[x] < platingBins) {
                    total += g[x];
                    count += 1;
                }
            }
        }
    }
    if (count < 16) {
        surface.strWhy = "no head surface";
        return surface;
    }
    surface.dMeanGrey = static_cast<double>(total) / static_cast<double>(count);
    surface.bValid = true;
    return surface;
}
