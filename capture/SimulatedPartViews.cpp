// The two pictures of a simulated part. The part is drawn four times magnified without
// smoothing and averaged down, so every edge pixel holds the share of its area that the part
// covers: edges lie where the truth says to a small fraction of a pixel.
#include "SimulatedPart.h"
#include "SimulatedPartGeometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kZoom = 4;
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
    const cv::Rect box(cv::Point(static_cast<int>(std::floor(left)) - margin,
                                 static_cast<int>(std::floor(top)) - margin),
                       cv::Point(static_cast<int>(std::ceil(right)) + margin + 1,
                                 static_cast<int>(std::ceil(bottom)) + margin + 1));
    return box & cv::Rect(cv::Point(0, 0), kViewSize);
}

// The conveyor's faint horizontal bands (12 rows of every 24) over `region`, at `zoom`.
void DrawConveyor(cv::Mat& canvas, const cv::Rect& region, int zoom) {
    canvas.setTo(kConveyor);
    for (int y = region.y; y < region.y + region.height; ++y) {
        if (y % 24 < 12) {
            canvas.rowRange((y - region.y) * zoom, (y - region.y + 1) * zoom).setTo(kConveyorBand);
        }
    }
}

cv::Scalar Plated(double shade, double level) {
    const double g = shade * level;
    return cv::Scalar(g - 6, g, g + 4);
}

void DrawHead(cv::Mat& canvas, const cv::Rect& region, const SPartTruth& truth) {
    // Round head: dark rim, then brighter rings towards the dome's top.
    const double radii[] = {152, 146, 130, 110, 86};
    const double shades[] = {95, 150, 175, 195, 210};
    for (int i = 0; i < 5; ++i) {
        FillZoomed(canvas, region, kZoom, {HeadEllipse(truth, radii[i] / 152)},
                   Plated(shades[i], truth.platingLevel));
    }
    FillZoomed(canvas, region, kZoom, OpenRecess(truth), kRecess);
    const std::vector<Polygon> plug = RecessPatches(truth);
    if (!plug.empty()) {
        // The plug fills the recess only where it reaches: the head surface stays as it is.
        cv::Mat inPlug(canvas.size(), CV_8U, cv::Scalar(0));
        cv::Mat inRecess(canvas.size(), CV_8U, cv::Scalar(0));
        FillZoomed(inPlug, region, kZoom, plug, cv::Scalar(255));
        FillZoomed(inRecess, region, kZoom, OpenRecess(truth), cv::Scalar(255));
        canvas.setTo(kPlug, inPlug & inRecess);
    }
    if (truth.blemishRadiusPx > 0) {
        Polygon spot;
        for (int k = 0; k < 180; ++k) {
            const double t = 2 * CV_PI * k / 180;
            spot.emplace_back(truth.blemishCentrePx.x + truth.blemishRadiusPx * std::cos(t),
                              truth.blemishCentrePx.y + truth.blemishRadiusPx * std::sin(t));
        }
        FillZoomed(canvas, region, kZoom, {spot}, cv::Scalar::all(truth.blemishGrey));
    }
}

// Draws into `out(region)` what `draw` paints on a canvas `kZoom` times larger, averaged down.
template <typename Draw>
void DrawMagnified(cv::Mat& out, const cv::Rect& region, Draw draw) {
    if (region.area() <= 0) {
        return;
    }
    cv::Mat canvas(region.height * kZoom, region.width * kZoom, CV_8UC3);
    draw(canvas);
    cv::Mat window = out(region);
    cv::resize(canvas, window, region.size(), 0, 0, cv::INTER_AREA);
}

} // namespace

void RenderHeadView(const SPartTruth& truth, cv::Mat& out) {
    PrepareView(out);
    const cv::Rect whole(cv::Point(0, 0), kViewSize);
    DrawConveyor(out, whole, 1);
    const cv::Rect region = Bounds({HeadEllipse(truth, 1)}, 3);
    DrawMagnified(out, region, [&](cv::Mat& canvas) {
        DrawConveyor(canvas, region, kZoom);
        DrawHead(canvas, region, truth);
    });
}

void RenderSideView(const SPartTruth& truth, cv::Mat& out) {
    PrepareView(out);
    out.setTo(kBacklight);
    const std::vector<Polygon> silhouette = SideSilhouette(truth);
    const cv::Rect region = Bounds(silhouette, 3);
    DrawMagnified(out, region, [&](cv::Mat& canvas) {
        canvas.setTo(kBacklight);
        FillZoomed(canvas, region, kZoom, silhouette, kSilhouette);
        // Faint crest highlights inside the silhouette (the lit flanks of the far side).
        const double offset = (kZoom - 1) / 2.0;
        for (const auto& line : CrestHighlights(truth)) {
            const auto at = [&](const cv::Point2d& p) {
                return cv::Point(static_cast<int>(std::lround(((p.x - region.x) * kZoom + offset) * 16)),
                                 static_cast<int>(std::lround(((p.y - region.y) * kZoom + offset) * 16)));
            };
            cv::line(canvas, at(line.first), at(line.second), kCrest, 2 * kZoom, cv::LINE_8, 4);
        }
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
