#include "Recess.h"

#include "InspectReasons.h"
#include "Sampling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kMaxDarkRatio = 0.55; // recess grey over surface grey, at most
constexpr double kMinPartShare = 0.1; // a dark part joins the recess from this share of the largest

// The surface's grey about a recess as a plane a + b x + c y: least squares over the ring 4 to
// 6 px outside the recess's mask within the search area; `level` flat where that ring is
// too thin. The three pictures are a part of the area whose corner lies at `corner` (x and y
// count from the area's corner); they hold the mask's pixels with room for the ring.
cv::Vec3d SurfacePlane(const cv::Mat& area, const cv::Mat& recess, const cv::Mat& search,
                       double level, cv::Point corner) {
    cv::Mat near, far;
    cv::dilate(recess, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {9, 9}));
    cv::dilate(recess, far, cv::getStructuringElement(cv::MORPH_ELLIPSE, {13, 13}));
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d right(0, 0, 0);
    for (int y = 0; y < area.rows; ++y) {
        const std::uint8_t* g = area.ptr<std::uint8_t>(y);
        const std::uint8_t* n = near.ptr<std::uint8_t>(y);
        const std::uint8_t* f = far.ptr<std::uint8_t>(y);
        const std::uint8_t* s = search.ptr<std::uint8_t>(y);
        for (int x = 0; x < area.cols; ++x) {
            if (!f[x] || n[x] || !s[x])
                continue;
            const cv::Vec3d row(1.0, x + corner.x, y + corner.y);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    normal(r, c) += row[r] * row[c];
                right[r] += row[r] * g[x];
            }
        }
    }
    cv::Vec3d plane(level, 0, 0);
    if (normal(0, 0) < 50 || !cv::solve(normal, right, plane, cv::DECOMP_CHOLESKY))
        return cv::Vec3d(level, 0, 0);
    return plane;
}

// Sets the pixels of `mask` inside the disc to 255 (to a sixteenth of a pixel). A disc holding
// the whole mask or missing it is never drawn, so its size does not matter.
void FillDisc(cv::Mat& mask, cv::Point2d centre, double radius) {
    const double nearX = std::clamp(centre.x, 0.0, mask.cols - 1.0);
    const double nearY = std::clamp(centre.y, 0.0, mask.rows - 1.0);
    if (std::hypot(centre.x - nearX, centre.y - nearY) > radius + 1)
        return;
    const double farX = std::max(std::abs(centre.x), std::abs(centre.x - (mask.cols - 1)));
    const double farY = std::max(std::abs(centre.y), std::abs(centre.y - (mask.rows - 1)));
    if (std::hypot(farX, farY) <= radius) {
        mask.setTo(255);
        return;
    }
    if (radius < 1e5 && std::abs(centre.x) < 1e5 && std::abs(centre.y) < 1e5) {
        cv::circle(mask, cv::Point(cvRound(centre.x * 16), cvRound(centre.y * 16)),
                   cvRound(radius * 16), cv::Scalar(255), cv::FILLED, cv::LINE_8, 4);
        return;
    }
    // A huge disc crossing the mask: pixel by pixel.
    for (int y = 0; y < mask.rows; ++y) {
        std::uint8_t* row = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < mask.cols; ++x)
            row[x] = std::hypot(x - centre.x, y - centre.y) <= radius ? 255 : row[x];
    }
}

} // namespace

SRecess FindRecess(const cv::Mat& grey, const SCircleRegion& c1, const SCircleFit* head) {
    SRecess recess;
    if (grey.empty() || grey.type() != CV_8UC1) {
        recess.strWhy = "no picture";
        return recess;
    }
    if (!std::isfinite(c1.dRadius) || !std::isfinite(c1.centre.x) || !std::isfinite(c1.centre.y) ||
        c1.dRadius < 2.0) {
        recess.strWhy = reason::kRecessCircleEmpty;
        return recess;
    }
    // The box in doubles, cut to the picture before it becomes whole pixels: a region of any
    // size or place costs no more than the picture.
    const double left = std::max(0.0, std::floor(c1.centre.x - c1.dRadius));
    const double top = std::max(0.0, std::floor(c1.centre.y - c1.dRadius));
    const double right = std::min(double(grey.cols), std::ceil(c1.centre.x + c1.dRadius) + 1);
    const double bottom = std::min(double(grey.rows), std::ceil(c1.centre.y + c1.dRadius) + 1);
    if (!(right - left >= 4 && bottom - top >= 4)) {
        recess.strWhy = reason::kRecessCircleOutside;
        return recess;
    }
    recess.box = cv::Rect(cv::Point(static_cast<int>(left), static_cast<int>(top)),
                          cv::Point(static_cast<int>(right), static_cast<int>(bottom)));
    if (recess.box.area() < 16) {
        recess.strWhy = reason::kRecessCircleOutside;
        return recess;
    }
    recess.bSearched = true;
    const cv::Mat area = grey(recess.box);
    cv::Mat search = cv::Mat::zeros(area.size(), CV_8UC1);
    const cv::Point2d offset(recess.box.x, recess.box.y);
    FillDisc(search, c1.centre - offset, c1.dRadius);
    if (head && head->bValid) {
        cv::Mat inside = cv::Mat::zeros(area.size(), CV_8UC1);
        FillDisc(inside, head->centre - offset, std::max(1.0, head->dRadius - 3.0));
        search &= inside;
    }
    const SGreyClasses classes = SplitGreyClasses(area, search);
    if (!classes.bValid || classes.dDark > kMaxDarkRatio * classes.dBright ||
        classes.dBright - classes.dDark < 30) {
        recess.strWhy = reason::kRecessNotFound;
        return recess;
    }
    recess.dDark = classes.dDark;
    recess.dBright = classes.dBright;
    cv::Mat dark;
    cv::threshold(area, dark, classes.dThreshold, 255, cv::THRESH_BINARY_INV);
    dark &= search;
    // Everything below happens near the dark pixels: only the part of the area that holds them,
    // with room for the widest growing below (6 px) and a frame the outline search needs, is
    // worked on. Outside it every mask is empty, so the sums are those of the whole area.
    const cv::Rect darkBox = cv::boundingRect(dark);
    if (darkBox.area() < 12) {
        recess.strWhy = "recess not found";
        return recess;
    }
    constexpr int kRoomPx = 8;
    const cv::Rect work =
        (darkBox + cv::Point(-kRoomPx, -kRoomPx) + cv::Size(2 * kRoomPx, 2 * kRoomPx)) &
        cv::Rect(0, 0, area.cols, area.rows);
    cv::Mat labels, stats, centroids;
    const int count =
        cv::connectedComponentsWithStats(dark(work), labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    if (largest < 12) {
        recess.strWhy = reason::kRecessNotFound;
        return recess;
    }
    std::vector<std::uint8_t> keep(count, 0);
    for (int i = 1; i < count; ++i)
        keep[i] = stats.at<int>(i, cv::CC_STAT_AREA) >= kMinPartShare * largest;
    recess.darkMask = cv::Mat::zeros(area.size(), CV_8UC1);
    cv::Mat mask = recess.darkMask(work);
    for (int y = 0; y < work.height; ++y) {
        const int* l = labels.ptr<int>(y);
        std::uint8_t* m = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < work.width; ++x)
            m[x] = keep[l[x]] ? 255 : 0;
    }
    // Holes inside the outline belong to the recess's area.
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(mask.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::drawContours(mask, outlines, -1, cv::Scalar(255), cv::FILLED);
    // Darkness-weighted centroid over the recess grown by 2 px: the edge's partial pixels
    // place the centre below a pixel.
    cv::Mat grown;
    cv::dilate(mask, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    grown &= search(work);
    double sum = 0, sumX = 0, sumY = 0, areaPx = 0;
    const float darkLevel = static_cast<float>(classes.dDark);
    // The surface's grey as a plane fitted to a ring about the recess: under uneven light one
    // level would count the dim side's surface as a little dark and pull the centre there.
    const cv::Vec3d plane =
        SurfacePlane(area(work), mask, search(work), classes.dBright, work.tl());
    const auto brightAt = [&](int x, int y) {
        return static_cast<float>(plane[0] + plane[1] * x + plane[2] * y);
    };
    for (int v = 0; v < work.height; ++v) {
        const int y = v + work.y;
        const std::uint8_t* g = area.ptr<std::uint8_t>(y);
        const std::uint8_t* m = grown.ptr<std::uint8_t>(v);
        for (int x = work.x; x < work.x + work.width; ++x) {
            if (!m[x - work.x])
                continue;
            const double w = RecessDarkness(g[x], darkLevel, brightAt(x, y));
            sum += w;
            sumX += w * x;
            sumY += w * y;
            areaPx += w;
        }
    }
    if (sum <= 0) {
        recess.strWhy = reason::kRecessNotFound;
        return recess;
    }
    recess.centre = cv::Point2d(sumX / sum, sumY / sum) + offset;
    recess.dAreaPx = areaPx;
    double spread = 0;
    const cv::Point2d local = recess.centre - offset;
    for (int v = 0; v < work.height; ++v) {
        const int y = v + work.y;
        const std::uint8_t* g = area.ptr<std::uint8_t>(y);
        const std::uint8_t* m = grown.ptr<std::uint8_t>(v);
        for (int x = work.x; x < work.x + work.width; ++x) {
            if (m[x - work.x])
                spread += RecessDarkness(g[x], darkLevel, brightAt(x, y)) *
                          ((x - local.x) * (x - local.x) + (y - local.y) * (y - local.y));
        }
    }
    recess.dGyrationPx = std::sqrt(spread / sum);
    double extent = 0;
    for (int v = 0; v < work.height; ++v) {
        const int y = v + work.y;
        const std::uint8_t* m = mask.ptr<std::uint8_t>(v);
        for (int x = work.x; x < work.x + work.width; ++x) {
            if (m[x - work.x])
                extent = std::max(extent, std::pow(x + offset.x - recess.centre.x, 2) +
                                              std::pow(y + offset.y - recess.centre.y, 2));
        }
    }
    recess.dExtentPx = std::sqrt(extent);
    recess.bFound = true;
    return recess;
}

double FilledShareOfOutline(const cv::Mat& grey, const SRecess& live) {
    if (!live.bFound)
        return 100.0;
    const cv::Mat area = grey(live.box);
    const float dark = static_cast<float>(live.dDark), bright = static_cast<float>(live.dBright);
    double outline = 0, filled = 0;
    for (int y = 0; y < area.rows; ++y) {
        const std::uint8_t* g = area.ptr<std::uint8_t>(y);
        const std::uint8_t* m = live.darkMask.ptr<std::uint8_t>(y);
        for (int x = 0; x < area.cols; ++x) {
            if (!m[x])
                continue;
            outline += 1;
            filled += 1.0 - RecessDarkness(g[x], dark, bright);
        }
    }
    return outline > 0 ? 100.0 * filled / outline : 100.0;
}
