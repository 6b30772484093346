#pragma once
// Outlines of a simulated part as polygons in picture coordinates, shared by the truth (which
// measures areas on them) and the renderers. Internal to the simulated-parts library.
#include "SimulatedPart.h"
#include "SimulatedPartRaster.h"

#include <vector>

// Places part coordinates (x right, y down, origin at the part's reference point) in the
// picture: shifted by the pose and turned by its angle about the reference point.
class CPartPlacement {
public:
    CPartPlacement(cv::Point2d rest, const SPartPose& pose);
    cv::Point2d Map(double x, double y) const;
    cv::Point2d Map(const cv::Point2d& p) const { return Map(p.x, p.y); }
    Polygon Map(const Polygon& polygon) const;
    // Picture angle (degrees, atan2 of picture y over x) of a direction given in part
    // coordinates.
    double MapAngleDeg(double partAngleDeg) const;

private:
    cv::Point2d m_origin;
    double m_cos, m_sin;
};

// Resting places of the two views (where the part's reference point lies at pose 0).
const cv::Point2d kHeadRest(320, 240);
const cv::Point2d kSideRest(320, 240);
// The side view's reference point (about which a part turns) lies this far from the head's top
// face along the axis (the middle of the nominal screw), and this far above the axis (which
// keeps the widest heads clear of the banner).
constexpr double kSideReferenceX = 225;
constexpr double kSideAxisY = 10;

CPartPlacement HeadPlacement(const SPartTruth& truth);
CPartPlacement SidePlacement(const SPartTruth& truth);

// The head's edge ellipse scaled by `scale` (1 = the edge), picture coordinates.
Polygon HeadEllipse(const SPartTruth& truth, double scale);
// The recess as drawn for a good part (the full outline), as a union of convex polygons in
// picture coordinates.
std::vector<Polygon> RecessOutline(const SPartTruth& truth);
// The recess as drawn dark: without the missing arm or sector of a broken pin.
std::vector<Polygon> OpenRecess(const SPartTruth& truth);
// The plug of a plugged recess as a polygon (its share of the open recess is painted over);
// empty for other parts.
std::vector<Polygon> RecessPatches(const SPartTruth& truth);
// The plug of a plugged recess: centre and radius in picture coordinates (radius 0 when none).
struct SPlug {
    cv::Point2d centre;
    double radius = 0;
};
SPlug PlugOf(const SPartTruth& truth);

// The screw's silhouette in the side view: head and shank with thread and tail, as polygons
// (union) in picture coordinates.
std::vector<Polygon> SideSilhouette(const SPartTruth& truth);
// The faint crest highlights across the thread: 2 px bands in picture coordinates.
std::vector<Polygon> CrestHighlights(const SPartTruth& truth);
