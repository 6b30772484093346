// The two pictures of a simulated part. Shapes are painted by their exact coverage of each
// pixel (SimulatedPartRaster.h) in floating point and rounded once at the end, so every edge
// pixel holds the share of its area that the part covers.
#include "SimulatedPart.h"
#include "SimulatedPartGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

const cv::Size kViewSize(640, 480);
const cv::Scalar kConveyor(48, 52, 50), kConveyorBand(56, 60, 58);
const cv::Scalar kRecess(28, 30, 32), kPlug(118, 122, 126);
const cv::Scalar kBacklight(214, 218, 216), kSilhouette(58, 60, 64), kCrest(92, 96, 100);

void PrepareView(cv::Mat& out) {
    if (out.size() != kViewSize || out.type() != CV_8UC3) {
        out.create(kViewSize, CV_8UC3);
    }
}

// Bounding box of polygons, grown by a margin and clipped to the picture.
cv::Rect Bounds(const std::vector<Polygon>& polygons, int margin) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Polygon& polygon : polygons) {
        for (const cv::Point2d& p : polygon) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    if (left > right) {
        return cv::Rect();
    }
    const cv::Rect box(cv::Point(static_cast<int>(std::floor(left)) - margin,
                                 static_cast<int>(std::floor(top)) - margin),
                       cv::Point(static_cast<int>(std::ceil(right)) + margin + 1,
                                 static_cast<int>(std::ceil(bottom)) + margin + 1));
    return box & cv::Rect(cv::Point(0, 0), kViewSize);
}

// The conveyor's faint horizontal bands: 12 rows of every 24.
void DrawConveyor(cv::Mat& out) {
    out.setTo(kConveyor);
    for (int y = 0; y < out.rows; y += 24) {
        out.rowRange(y, std::min(y + 12, out.rows)).setTo(kConveyorBand);
    }
}

cv::Scalar Plated(double shade, double level) {
    const double g = shade * level;
    return cv::Scalar(g - 6, g, g + 4);
}

Polygon Disc(cv::Point2d centre, double radius, int points) {
    Polygon disc;
    for (int k = 0; k < points; ++k) {
        const double t = 2 * CV_PI * k / points;
        disc.emplace_back(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
    }
    return disc;
}

// Paints into `out(region)` what `paint` lays over the region's current pixels.
template <typename Paint> void PaintRegion(cv::Mat& out, const cv::Rect& region, Paint paint) {
    if (region.area() <= 0) {
        return;
    }
    cv::Mat canvas;
    out(region).convertTo(canvas, CV_32FC3);
    paint(canvas);
    cv::Mat window = out(region);
    canvas.convertTo(window, CV_8UC3); // rounds to the nearest level
}

} // namespace

void RenderHeadView(const SPartTruth& truth, cv::Mat& out) {
    PrepareView(out);
    DrawConveyor(out);
    const cv::Rect region = Bounds({HeadEllipse(truth, 1)}, 2);
    PaintRegion(out, region, [&](cv::Mat& canvas) {
        // Round head: dark rim, then brighter rings towards the dome's top.
        const double radii[] = {152, 146, 130, 110, 86};
        const double shades[] = {95, 150, 175, 195, 210};
        for (int i = 0; i < 5; ++i) {
            PaintCoverage(canvas, ShapeCoverage({HeadEllipse(truth, radii[i] / 152)}, region),
                          Plated(shades[i], truth.platingLevel));
        }
        const std::vector<Polygon> recess = OpenRecess(truth);
        PaintCoverage(canvas, ShapeCoverage(recess, region), kRecess);
        const std::vector<Polygon> plug = RecessPatches(truth);
        if (!plug.empty()) {
            // The plug fills the recess only where it reaches: the head surface stays as it is.
            PaintCoverage(canvas, ShapeCoverage(plug, region, recess), kPlug);
        }
        if (truth.blemishRadiusPx > 0) {
            PaintCoverage(
                canvas,
                ShapeCoverage({Disc(truth.blemishCentrePx, truth.blemishRadiusPx, 180)}, region),
                cv::Scalar::all(truth.blemishGrey));
        }
    });
}

void RenderSideView(const SPartTruth& truth, cv::Mat& out) {
    PrepareView(out);
    out.setTo(kBacklight);
    const std::vector<Polygon> silhouette = SideSilhouette(truth);
    const cv::Rect region = Bounds(silhouette, 2);
    PaintRegion(out, region, [&](cv::Mat& canvas) {
        PaintCoverage(canvas, ShapeCoverage(silhouette, region), kSilhouette);
        // Faint crest highlights inside the silhouette (the lit flanks of the far side).
        PaintCoverage(canvas, ShapeCoverage(CrestHighlights(truth), region), kCrest);
    });
}

void AddPictureNoise(cv::Mat& picture, std::uint64_t seed) {
    if (picture.empty() || picture.depth() != CV_8U) {
        return;
    }
    cv::RNG rng(seed == 0 ? 1 : seed); // cv::RNG maps seed 0 to a fixed other state anyway
    cv::Mat up(picture.size(), picture.type()), down(picture.size(), picture.type());
    rng.fill(up, cv::RNG::UNIFORM, 0, 6);
    rng.fill(down, cv::RNG::UNIFORM, 0, 6);
    cv::add(picture, up, picture);
    cv::subtract(picture, down, picture);
}
