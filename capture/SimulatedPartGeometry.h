#pragma once
// Outlines of a simulated part as polygons in picture coordinates, shared by the truth (which
// measures areas on them) and the renderers. Internal to the simulated-parts library.
#include "SimulatedPart.h"

#include <vector>

using Polygon = std::vector<cv::Point2d>;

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
const cv::Point2d kSideRest(320, 252);
// The side view's reference point lies this far from the head's top face, along the axis
// (the middle of the nominal screw).
constexpr double kSideReferenceX = 225;

CPartPlacement HeadPlacement(const SPartTruth& truth);
CPartPlacement SidePlacement(const SPartTruth& truth);

// The head's edge ellipse scaled by `scale` (1 = the edge), picture coordinates.
Polygon HeadEllipse(const SPartTruth& truth, double scale);
// The recess as drawn for a good part (the full outline), as a union of convex polygons in
// picture coordinates.
std::vector<Polygon> RecessOutline(const SPartTruth& truth);
// The parts of the recess that stay open (dark), and the patches drawn over it by a plugged
// recess or a broken pin (empty for other parts).
std::vector<Polygon> OpenRecess(const SPartTruth& truth);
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
// The faint crest highlights across the thread: line end points in picture coordinates.
std::vector<std::pair<cv::Point2d, cv::Point2d>> CrestHighlights(const SPartTruth& truth);

// Draws filled polygons into `canvas`, which shows the picture region `region` magnified
// `zoom` times (pixel centres of the picture at integer coordinates).
void FillZoomed(cv::Mat& canvas, const cv::Rect& region, int zoom,
                const std::vector<Polygon>& polygons, const cv::Scalar& colour);
