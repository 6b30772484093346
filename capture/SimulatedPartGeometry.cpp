/*
 * Turns the dimensions and poses in a part's truth into polygons in picture coordinates, which the
 * renderers paint as unions. Recess and side-view shapes are first built in part coordinates,
 * shifted to their place there, and only then turned and moved by the view's placement. The head
 * ellipse and the plug skip that path, because the truth already gives their centres, and the
 * oval's angle, in the picture. Nothing here keeps state or changes the truth.
 */
#include "SimulatedPartGeometry.h"

#include <cmath>

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr int kEllipsePoints = 1440; // chord sag of a 170 px radius stays below 0.001 px

Polygon Rectangle(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

Polygon Shifted(Polygon polygon, cv::Point2d by) {
    for (cv::Point2d& p : polygon) {
        p += by;
    }
    return polygon;
}

cv::Point2d RecessOffsetInPart(const SPartTruth& truth) {
    // The truth keeps the recess centre in the picture; undo the head's pose to place it.
    const double a = truth.headPose.angleDeg * kDegree;
    // Subtracting the head centre removes the pose's shift, and the return line inverts the
    // rotation of CPartPlacement::Map, so PlaceRecess lands the recess on recessCentrePx again.
    // This holds only while headCentrePx equals kHeadRest plus the pose's shift.
    const cv::Point2d d = truth.recessCentrePx - truth.headCentrePx;
    return {d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
}

cv::Point2d Corner(double radius, double angleDeg) {
    const double a = angleDeg * kDegree;
    return {radius * std::cos(a), radius * std::sin(a)};
}

// Recess polygons in part coordinates about the recess centre, without the broken arm, before
// the recess's turn. Arm (sector, point, half) k lies towards k x the shape's symmetry.
std::vector<Polygon> RecessParts(const SPartTruth& truth, int skippedArm) {
    const double size = truth.recessSize.px;
    std::vector<Polygon> parts;
    const auto add = [&](int k, Polygon polygon) {
        // No k is negative, so a skippedArm of -1 keeps the whole outline.
        if (k != skippedArm) {
            parts.push_back(std::move(polygon));
        }
    };
    switch (truth.eRecess) {
    case ERecessShape::kCross: {
        const double s = size / 140.0;
        // The centre square bypasses add, so it stays when an arm is skipped: at size 140 a
        // missing arm still leaves the recess open 22 px from its centre.
        parts.push_back(Rectangle(-22 * s, -22 * s, 22 * s, 22 * s));
        add(0, Rectangle(0, -13 * s, 70 * s, 13 * s));
        add(1, Rectangle(-13 * s, 0, 13 * s, 70 * s));
        add(2, Rectangle(-70 * s, -13 * s, 0, 13 * s));
        add(3, Rectangle(-13 * s, -70 * s, 13 * s, 0));
        break;
    }
    case ERecessShape::kHexagon:
    case ERecessShape::kSquare: {
        const int corners = GetRecessSectors(truth.eRecess);
        const double step = 360.0 / corners;
        // (The hexagon's radius is written as it always was, to the last bit of its pictures.)
        const double r = truth.eRecess == ERecessShape::kHexagon ? 46 * (size / 92.0) : size / 2;
        for (int k = 0; k < corners; ++k) {
            // Sector k spans corner k to corner k + 1, so the hexagon's sector 0 covers 0 to 60
            // degrees. At size 94 the radius is 46 x 94 / 92 = 47.
            add(k, {{0, 0}, Corner(r, k * step), Corner(r, (k + 1) * step)});
        }
        break;
    }
    case ERecessShape::kStar: {
        // Six points; the notches between them reach half way in.
        for (int k = 0; k < 6; ++k) {
            // Each point is a convex kite that shares its notch corners with its neighbours; at
            // size 110 the tip lies at 55 px and the notches at 27.5 px.
            add(k, {{0, 0},
                    Corner(size / 4, k * 60.0 - 30),
                    Corner(size / 2, k * 60.0),
                    Corner(size / 4, k * 60.0 + 30)});
        }
        break;
    }
    case ERecessShape::kSlot: {
        const double half = size / 2, width = size * 24.0 / 130.0;
        add(0, Rectangle(0, -width / 2, half, width / 2));
        add(1, Rectangle(-half, -width / 2, 0, width / 2));
        break;
    }
    }
    // The turn, counter-clockwise as seen (as the part's placement turns).
    const double c = std::cos(truth.recessTurnDeg * kDegree);
    const double s = std::sin(truth.recessTurnDeg * kDegree);
    if (truth.recessTurnDeg != 0) {
        for (Polygon& polygon : parts) {
            for (cv::Point2d& p : polygon) {
                // Both old coordinates are read before p is overwritten. With y down, a turn of 90
                // degrees takes (70, 0) to (0, -70), which is up in the picture.
                p = cv::Point2d(p.x * c + p.y * s, -p.x * s + p.y * c);
            }
        }
    }
    return parts;
}

std::vector<Polygon> PlaceRecess(const SPartTruth& truth, std::vector<Polygon> parts) {
    const CPartPlacement at = HeadPlacement(truth);
    const cv::Point2d offset = RecessOffsetInPart(truth);
    for (Polygon& polygon : parts) {
        // The offset is in unturned head coordinates, so it must be added before Map turns it
        // along with the head.
        polygon = at.Map(Shifted(polygon, offset));
    }
    return parts;
}

} // namespace

CPartPlacement::CPartPlacement(cv::Point2d rest, const SPartPose& pose)
    : m_origin(rest + cv::Point2d(pose.dxPx, pose.dyPx)), m_cos(std::cos(pose.angleDeg * kDegree)),
      m_sin(std::sin(pose.angleDeg * kDegree)) {}

cv::Point2d CPartPlacement::Map(double x, double y) const {
    // The sine's signs make a positive angle turn counter-clockwise on a y-down picture: at 90
    // degrees (1, 0) maps to one pixel above the origin.
    return {m_origin.x + x * m_cos + y * m_sin, m_origin.y - x * m_sin + y * m_cos};
}

Polygon CPartPlacement::Map(const Polygon& polygon) const {
    Polygon placed;
    placed.reserve(polygon.size());
    for (const cv::Point2d& p : polygon) {
        placed.push_back(Map(p));
    }
    return placed;
}

// Turns the direction's unit vector as Map does, without the shift. The result is the part angle
// minus the pose angle, wrapped to +-180: direction 0 at a pose of 6 degrees gives -6.
double CPartPlacement::MapAngleDeg(double partAngleDeg) const {
    const double a = partAngleDeg * kDegree;
    const double dx = std::cos(a) * m_cos + std::sin(a) * m_sin;
    const double dy = -std::cos(a) * m_sin + std::sin(a) * m_cos;
    return std::atan2(dy, dx) / kDegree;
}

CPartPlacement HeadPlacement(const SPartTruth& truth) {
    return CPartPlacement(kHeadRest, truth.headPose);
}

CPartPlacement SidePlacement(const SPartTruth& truth) {
    return CPartPlacement(kSideRest, truth.sidePose);
}

Polygon HeadEllipse(const SPartTruth& truth, double scale) {
    // Solves a + b = diameter and a - b = roundness: 304 and 0.8 px give semi-axes of 152.4 and
    // 151.6 px.
    const double a = scale * (truth.headDiameter.px + truth.headRoundness.px) / 2;
    const double b = scale * (truth.headDiameter.px - truth.headRoundness.px) / 2;
    // The oval's angle is kept in the picture; the points are made there directly.
    const double t0 = truth.headOvalAngleDeg * kDegree;
    // This rotation has the opposite sense to Map's, as the oval's angle runs from x towards y
    // (down). Passing these points through a placement would apply the pose twice.
    const double c = std::cos(t0), s = std::sin(t0);
    Polygon points;
    points.reserve(kEllipsePoints);
    for (int k = 0; k < kEllipsePoints; ++k) {
        const double t = 2 * CV_PI * k / kEllipsePoints;
        const double u = a * std::cos(t), v = b * std::sin(t);
        points.emplace_back(truth.headCentrePx.x + u * c - v * s,
                            truth.headCentrePx.y + u * s + v * c);
    }
    return points;
}

std::vector<Polygon> RecessOutline(const SPartTruth& truth) {
    return PlaceRecess(truth, RecessParts(truth, -1));
}

std::vector<Polygon> OpenRecess(const SPartTruth& truth) {
    const int skipped = truth.eDefect == EPartDefect::kBrokenPin ? truth.nBrokenArm : -1;
    return PlaceRecess(truth, RecessParts(truth, skipped));
}

std::vector<Polygon> RecessPatches(const SPartTruth& truth) {
    std::vector<Polygon> patches;
    const SPlug plug = PlugOf(truth);
    if (plug.radius > 0) {
        // The disc may reach beyond the recess; RenderHeadView cuts it to the open recess when
        // painting.
        Polygon disc;
        for (int k = 0; k < 360; ++k) {
            const double t = 2 * CV_PI * k / 360;
            disc.emplace_back(plug.centre.x + plug.radius * std::cos(t),
                              plug.centre.y + plug.radius * std::sin(t));
        }
        patches.push_back(disc);
    }
    return patches;
}

SPlug PlugOf(const SPartTruth& truth) {
    SPlug plug;
    // For other defects the radius stays 0, which makes RecessPatches return no polygon.
    if (truth.eDefect == EPartDefect::kPluggedRecess) {
        plug.centre = truth.recessCentrePx;
        plug.radius = truth.plugRadiusPx;
    }
    return plug;
}

std::vector<Polygon> SideSilhouette(const SPartTruth& truth) {
    const CPartPlacement at = SidePlacement(truth);
    const double x0 = -kSideReferenceX; // head's top face
    const double h = truth.headHeight.px, w = truth.headWidth.px;
    // With a 100 px head and 350 px under it, end is -225 + 450 = 225, which is x = 545 in the
    // picture at rest.
    const double end = x0 + truth.totalLength.px;
    const double pointStart = end - truth.tailPointLength.px;
    const double root = truth.threadMinor.px / 2, crest = truth.threadMajor.px / 2;
    const double p = truth.threadPitch.px;
    std::vector<Polygon> parts;
    parts.push_back(Rectangle(x0, -w / 2, x0 + h, w / 2));
    // Starts 1 px inside the head so that no gap can open at the joint. Without a tail point,
    // pointStart equals end and the shank runs to the flat tail.
    parts.push_back(Rectangle(x0 + h - 1, -root, pointStart, root));
    if (truth.tailPointLength.px > 0) {
        const double tip = truth.tailTipWidth.px / 2;
        parts.push_back({{pointStart, -root}, {end, -tip}, {end, tip}, {pointStart, root}});
    }
    // One crest per pitch and side: root flat, flank, crest flat p/8 wide, flank, root flat.
    // The far side's crests lie half a pitch further along (the helix).
    for (int side : {-1, 1}) {
        const double first = x0 + h + truth.threadStart.px + (side > 0 ? p / 2 : 0);
        for (int k = 0;; ++k) {
            const double s = first + k * p;
            // Only a crest whose whole pitch fits before the tail point is drawn; the tolerance
            // keeps one that ends exactly there despite rounding. This is the loop's only exit, so
            // the pitch must be above 0.
            if (s + p > pointStart + 1e-9) {
                break;
            }
            // k restarts at 0 on each side, and the damaged range excludes its end: first crest 3
            // with a count of 2 cuts crests 3 and 4.
            double height = crest;
            if (truth.nDamagedCrests > 0 && side == truth.nDamagedSide &&
                k >= truth.nDamagedFirstCrest &&
                k < truth.nDamagedFirstCrest + truth.nDamagedCrests) {
                height = root + (crest - root) * 0.25; // cut down to a quarter of its depth
            }
            // The tooth reaches down to the axis, so it overlaps the shank instead of merely
            // touching it. At a pitch of 25 px it spans s + 3.125 to s + 21.875.
            const Polygon tooth{{s + p / 8, 0},
                                {s + p / 8, side * root},
                                {s + 7 * p / 16, side * height},
                                {s + 9 * p / 16, side * height},
                                {s + 7 * p / 8, side * root},
                                {s + 7 * p / 8, 0}};
            parts.push_back(tooth);
        }
    }
    for (Polygon& polygon : parts) {
        // Shapes were built about y = 0, but the part turns about a point above its axis, so the
        // axis offset must be added before mapping.
        polygon = at.Map(Shifted(polygon, cv::Point2d(0, kSideAxisY)));
    }
    return parts;
}

std::vector<Polygon> CrestHighlights(const SPartTruth& truth) {
    const CPartPlacement at = SidePlacement(truth);
    const double x0 = -kSideReferenceX;
    const double pointStart = x0 + truth.totalLength.px - truth.tailPointLength.px;
    const double p = truth.threadPitch.px;
    // Stops 4 px short of the roots, which keeps the highlights within the shank.
    const double reach = truth.threadMinor.px / 2 - 4;
    std::vector<Polygon> lines;
    // This is the middle of the first top crest. Each band runs from there to the middle of the
    // matching bottom crest, half a pitch further on, so this must stay in step with the crest
    // positions in SideSilhouette.
    const double first = x0 + truth.headHeight.px + truth.threadStart.px + p / 2;
    // The bottom crest's whole pitch must fit before the tail point, as in SideSilhouette; here
    // too the pitch must be above 0.
    for (double x = first; x + p / 2 + p / 2 <= pointStart; x += p) {
        lines.push_back(
            Band(at.Map(x, kSideAxisY - reach), at.Map(x + p / 2, kSideAxisY + reach), 2));
    }
    return lines;
}
