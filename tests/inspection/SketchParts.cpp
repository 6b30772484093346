/*
 * Paints synthetic head and side views whose outlines lie at known sub-pixel positions, so
 * measurements can be held against exact dimensions. Both sketches start from a plain background,
 * layer discs or convex polygons over it by pixel coverage, and add noise last. Paint order
 * matters, because each shape blends over what is already there.
 */
#include "SketchParts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The same seed and amplitude give the same noise on each run. An amplitude of zero or less leaves
// the picture untouched.
void AddNoise(cv::Mat& picture, double amplitude, int seed) {
    if (amplitude <= 0)
        return;
    cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919 + 13);
    // Signed 16-bit values hold negative noise and sums beyond 255; converting back to 8 bits
    // clamps them, so 250 + 10 becomes 255 instead of wrapping.
    cv::Mat noise(picture.size(), CV_16SC3);
    // The upper bound is exclusive, hence the + 1: amplitude 2 gives whole steps from -2 to 2.
    rng.fill(noise, cv::RNG::UNIFORM, -amplitude, amplitude + 1);
    cv::Mat wide;
    picture.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(picture, CV_8UC3);
}

// Paints a convex polygon given in part coordinates, placed by turn and shift. Each pixel
// takes the colour by its coverage, 0.5 - signed distance of its centre from the outline
// (clamped to 0..1): the half-way grey lies exactly on the outline, whatever its direction.
// (The library's anti-aliased fill draws outlines about 0.7 px too far out.)
void Fill(cv::Mat& picture, const std::vector<cv::Point2d>& points, cv::Point2d at, double turnDeg,
          const cv::Scalar& colour) {
    // With y pointing down, a positive turn is clockwise on screen: at 90 degrees the part's (1,
    // 0) lands at (0, 1), below the anchor.
    const double c = std::cos(turnDeg * CV_PI / 180), s = std::sin(turnDeg * CV_PI / 180);
    std::vector<cv::Point2d> placed;
    double area = 0;
    for (const cv::Point2d& p : points)
        placed.emplace_back(at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c);
    for (size_t i = 0; i < placed.size(); ++i) {
        const cv::Point2d& a = placed[i];
        const cv::Point2d& b = placed[(i + 1) % placed.size()];
        // Sums to twice the signed area; only its sign is used. It tells the winding, which
        // differs between callers: upper crests come out positive, lower ones negative. Without it
        // the normals of one kind would point inward.
        area += a.x * b.y - b.x * a.y;
    }
    // Outward normals and offsets of the edges: distance = n . p - offset.
    std::vector<cv::Vec3d> edges;
    for (size_t i = 0; i < placed.size(); ++i) {
        const cv::Point2d& a = placed[i];
        const cv::Point2d& b = placed[(i + 1) % placed.size()];
        cv::Point2d n(b.y - a.y, a.x - b.x);
        const double length = std::hypot(n.x, n.y);
        // Repeated points make an edge with no direction; skipping it avoids a division by zero.
        if (length < 1e-12)
            continue;
        n *= (area > 0 ? 1.0 : -1.0) / length;
        edges.emplace_back(n.x, n.y, n.dot(a));
    }
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const cv::Point2d& p : placed) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Coverage reaches half a pixel past the outline, so the box is widened by one pixel, then
    // clipped to the picture. A shape wholly outside paints nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int x1 = std::min(picture.cols - 1, static_cast<int>(std::ceil(right)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int y1 = std::min(picture.rows - 1, static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y <= y1; ++y) {
        cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
        for (int x = x0; x <= x1; ++x) {
            // The largest edge distance decides: it is negative only where the point is inside all
            // edges. This holds for convex outlines alone, so other shapes must be composed from
            // several calls.
            double distance = -1e9;
            for (const cv::Vec3d& e : edges)
                distance = std::max(distance, e[0] * x + e[1] * y - e[2]);
            // A pixel centre 0.25 px outside gets cover 0.25: grey 60 over 215 then gives 176.
            const double cover = std::clamp(0.5 - distance, 0.0, 1.0);
            if (cover <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                row[x][k] =
                    cv::saturate_cast<std::uint8_t>(row[x][k] * (1 - cover) + colour[k] * cover);
        }
    }
}

// A disc, painted by coverage as Fill does.
void FillDisc(cv::Mat& picture, cv::Point2d centre, double radius, const cv::Scalar& colour) {
    // The cast truncates instead of rounding outward, so the margin is two pixels to keep the soft
    // rim inside the box.
    const int x0 = std::max(0, static_cast<int>(centre.x - radius) - 2);
    const int x1 = std::min(picture.cols - 1, static_cast<int>(centre.x + radius) + 2);
    const int y0 = std::max(0, static_cast<int>(centre.y - radius) - 2);
    const int y1 = std::min(picture.rows - 1, static_cast<int>(centre.y + radius) + 2);
    for (int y = y0; y <= y1; ++y) {
        cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
        for (int x = x0; x <= x1; ++x) {
            const double cover =
                std::clamp(0.5 - (std::hypot(x - centre.x, y - centre.y) - radius), 0.0, 1.0);
            if (cover <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                row[x][k] =
                    cv::saturate_cast<std::uint8_t>(row[x][k] * (1 - cover) + colour[k] * cover);
        }
    }
}

// The corners run around the outline in order, as Fill needs to form edges from neighbouring
// points.
std::vector<cv::Point2d> Box(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

} // namespace

cv::Mat SketchHead(const SSketchHead& head) {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(50, 50, 50));
    const double g = head.dSurfaceGrey;
    // Painted from the outside in: a darker rim 5 px wide, the face, then a brighter inner disc.
    // Only the first disc sets the head's true diameter.
    FillDisc(picture, head.centre, head.dRadius, cv::Scalar(g - 60, g - 60, g - 60));
    FillDisc(picture, head.centre, head.dRadius - 5, cv::Scalar(g, g, g));
    FillDisc(picture, head.centre, head.dRadius * 0.6, cv::Scalar(g + 20, g + 20, g + 20));
    const cv::Point2d recess = head.centre + head.recessOffset;
    const double a = head.dRecessArm, w = head.dRecessHalfWidth;
    const cv::Scalar dark(30, 30, 30);
    // Two crossing bars form the recess, since a cross is not convex. Where they overlap, the same
    // dark grey is simply painted again.
    Fill(picture, Box(-a, -w, a, w), recess, head.dTurnDeg, dark);
    Fill(picture, Box(-w, -a, w, a), recess, head.dTurnDeg, dark);
    AddNoise(picture, head.dNoise, head.nSeed);
    return picture;
}

cv::Mat SketchSide(const SSketchSide& side) {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(215, 215, 215));
    const cv::Scalar body(60, 60, 60);
    const double h = side.dHeadHeight, hw = side.dHeadWidth / 2;
    // Part coordinates start at the middle of the head top, with x along the axis and y across it,
    // so the tip lies at head height plus length under the head.
    const double under = h, tip = h + side.dLengthUnderHead;
    const double rMajor = side.dMajor / 2, rMinor = side.dMinor / 2;
    Fill(picture, Box(0, -hw, h, hw), side.headTop, side.dTurnDeg, body);
    // The point length is taken from the tip backwards. The core starts 1 px inside the head,
    // because two shapes meeting at one line would each cover its pixels only partly and leave a
    // light seam.
    const double taper = tip - side.dPointLength;
    // Core up to the taper, then the cone to the tip.
    Fill(picture,
         {{under - 1, -rMinor}, {taper, -rMinor}, {tip, 0}, {taper, rMinor}, {under - 1, rMinor}},
         side.headTop, side.dTurnDeg, body);
    // Triangular crests on both edges, the lower ones half a pitch along.
    for (int edge = 0; edge < 2; ++edge) {
        const double sign = edge == 0 ? -1 : 1;
        // Only whole crests are drawn, ending at least 2 px before the taper. With a pitch of 20
        // the upper row starts 4 px below the head and the lower one 14 px.
        for (double x = under + 4 + edge * side.dPitch / 2; x + side.dPitch <= taper - 2;
             x += side.dPitch) {
            // The base is sunk 1 px into the core to avoid a seam; the apex lies exactly on the
            // major radius.
            Fill(picture,
                 {{x, sign * (rMinor - 1)},
                  {x + side.dPitch / 2, sign * rMajor},
                  {x + side.dPitch, sign * (rMinor - 1)}},
                 side.headTop, side.dTurnDeg, body);
        }
    }
    AddNoise(picture, side.dNoise, side.nSeed);
    return picture;
}
