// The two pictures of a simulated part. Shapes are painted by their exact coverage of each
// pixel (SimulatedPartRaster.h) in floating point and rounded once at the end, so every edge
// pixel holds the share of its area that the part covers.
#include "SimulatedPart.h"
#include "SimulatedPartGeometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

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

// A colour of the part `contrast` times as far from `background` as drawn (1 = as drawn).
cv::Scalar Contrasted(const cv::Scalar& colour, const cv::Scalar& background, double contrast) {
    if (contrast == 1) {
        return colour;
    }
    cv::Scalar result;
    for (int c = 0; c < 3; ++c) {
        result[c] = background[c] + contrast * (colour[c] - background[c]);
    }
    return result;
}

cv::Scalar Plated(double shade, double level, double contrast) {
    const double g = shade * level;
    return Contrasted(cv::Scalar(g - 6, g, g + 4), kConveyor, contrast);
}

bool ChangesPixels(const SPartOptics& optics) {
    return optics.dBlurPx > 0 || optics.dGradient > 0;
}

// The light across the frame (1 -+ the gradient at the frame's far edges), then the lens's
// blur: what the optics do to the picture before the sensor.
void ApplyOptics(cv::Mat& canvas, const SPartOptics& optics) {
    if (optics.dGradient > 0) {
        const double a = optics.dGradientAngleDeg * CV_PI / 180;
        const double ux = std::cos(a), uy = std::sin(a);
        const double cx = (canvas.cols - 1) / 2.0, cy = (canvas.rows - 1) / 2.0;
        const double reach = std::abs(ux) * cx + std::abs(uy) * cy;
        const double perPx = optics.dGradient / reach;
        for (int y = 0; y < canvas.rows; ++y) {
            cv::Vec3f* pixel = canvas.ptr<cv::Vec3f>(y);
            const double row = 1 + perPx * (uy * (y - cy) - ux * cx);
            const float across = static_cast<float>(perPx * ux);
            float light = static_cast<float>(row);
            for (int x = 0; x < canvas.cols; ++x, light += across) {
                pixel[x] *= light;
            }
        }
    }
    if (optics.dBlurPx > 0) {
        cv::GaussianBlur(canvas, canvas, cv::Size(), optics.dBlurPx, optics.dBlurPx,
                         cv::BORDER_REPLICATE);
    }
}

Polygon Disc(cv::Point2d centre, double radius, int points) {
    Polygon disc;
    for (int k = 0; k < points; ++k) {
        const double t = 2 * CV_PI * k / points;
        disc.emplace_back(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
    }
    return disc;
}

// Paints into `out(region)` what `paint` lays over the region's current pixels; with optics
// that change pixels the whole picture is worked on.
template <typename Paint>
void PaintRegion(cv::Mat& out, const cv::Rect& region, const SPartOptics& optics, Paint paint) {
    if (ChangesPixels(optics)) {
        cv::Mat canvas;
        out.convertTo(canvas, CV_32FC3);
        if (region.area() > 0) {
            cv::Mat window = canvas(region);
            paint(window);
        }
        ApplyOptics(canvas, optics);
        canvas.convertTo(out, CV_8UC3);
        return;
    }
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
    const double contrast = truth.optics.dHeadContrast;
    PaintRegion(out, region, truth.optics, [&](cv::Mat& canvas) {
        // Round head: dark rim, then brighter rings towards the dome's top.
        const double radii[] = {152, 146, 130, 110, 86};
        const double shades[] = {95, 150, 175, 195, 210};
        for (int i = 0; i < 5; ++i) {
            PaintCoverage(canvas, ShapeCoverage({HeadEllipse(truth, radii[i] / 152)}, region),
                          Plated(shades[i], truth.platingLevel, contrast));
        }
        const std::vector<Polygon> recess = OpenRecess(truth);
        PaintCoverage(canvas, ShapeCoverage(recess, region),
                      Contrasted(kRecess, kConveyor, contrast));
        const std::vector<Polygon> plug = RecessPatches(truth);
        if (!plug.empty()) {
            // The plug fills the recess only where it reaches: the head surface stays as it is.
            PaintCoverage(canvas, ShapeCoverage(plug, region, recess),
                          Contrasted(kPlug, kConveyor, contrast));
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
    const double contrast = truth.optics.dSideContrast;
    PaintRegion(out, region, truth.optics, [&](cv::Mat& canvas) {
        PaintCoverage(canvas, ShapeCoverage(silhouette, region),
                      Contrasted(kSilhouette, kBacklight, contrast));
        // Faint crest highlights inside the silhouette (the lit flanks of the far side).
        PaintCoverage(canvas, ShapeCoverage(CrestHighlights(truth), region),
                      Contrasted(kCrest, kBacklight, contrast));
    });
}

void AddPictureNoise(cv::Mat& picture, std::uint64_t seed, double sigma) {
    if (picture.empty() || picture.depth() != CV_8U) {
        return;
    }
    cv::RNG rng(seed == 0 ? 1 : seed); // cv::RNG maps seed 0 to a fixed other state anyway
    if (std::isfinite(sigma) && sigma > 0 && sigma <= 50) {
        cv::Mat noise(picture.size(), CV_32F);
        rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
        const int channels = picture.channels();
        for (int y = 0; y < picture.rows; ++y) {
            uchar* pixel = picture.ptr<uchar>(y);
            const float* n = noise.ptr<float>(y);
            for (int x = 0; x < picture.cols; ++x) {
                for (int c = 0; c < channels; ++c, ++pixel) {
                    *pixel = cv::saturate_cast<uchar>(*pixel + n[x]);
                }
            }
        }
        return;
    }
    cv::Mat up(picture.size(), picture.type()), down(picture.size(), picture.type());
    rng.fill(up, cv::RNG::UNIFORM, 0, 6);
    rng.fill(down, cv::RNG::UNIFORM, 0, 6);
    cv::add(picture, up, picture);
    cv::subtract(picture, down, picture);
}
