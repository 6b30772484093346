#include "SimulatedScene.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

const cv::Vec3b CSimulatedScene::kBannerColour(0, 0, 200);

namespace {

constexpr int kNoiseMarginPx = 32;
const cv::Size kDrawSize(640, 480);

std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Places points given around the part's resting centre according to the pose.
class CPlacement {
public:
    CPlacement(cv::Point2d centre, const SPartPose& pose)
        : m_centre(centre + cv::Point2d(pose.dxPx, pose.dyPx)),
          m_cos(std::cos(pose.angleDeg * 0.0174532925)),
          m_sin(std::sin(pose.angleDeg * 0.0174532925)) {}

    // Drawing coordinates are fixed point with 4 fractional bits for smooth edges.
    cv::Point Place(double x, double y) const {
        const double px = m_centre.x + x * m_cos + y * m_sin;
        const double py = m_centre.y - x * m_sin + y * m_cos;
        return {static_cast<int>(std::lround(px * 16)), static_cast<int>(std::lround(py * 16))};
    }
    cv::Point Centre() const { return Place(0, 0); }

    void FillPolygon(cv::Mat& image, const std::vector<cv::Point2d>& points,
                     const cv::Scalar& colour) const {
        std::vector<cv::Point> placed;
        placed.reserve(points.size());
        for (const cv::Point2d& p : points) {
            placed.push_back(Place(p.x, p.y));
        }
        cv::fillPoly(image, std::vector<std::vector<cv::Point>>{placed}, colour, cv::LINE_AA, 4);
    }

private:
    cv::Point2d m_centre;
    double m_cos, m_sin;
};

std::vector<cv::Point2d> Rectangle(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

void DrawHead(cv::Mat& image, const CPlacement& at, bool hexagonRecess) {
    image.setTo(cv::Scalar(48, 52, 50));
    // Conveyor texture: faint horizontal bands.
    for (int y = 0; y < image.rows; y += 24) {
        cv::rectangle(image, cv::Rect(0, y, image.cols, 12), cv::Scalar(56, 60, 58), cv::FILLED);
    }
    // Round head: dark rim, then brighter rings towards the dome's top.
    const int radii[] = {152, 146, 130, 110, 86};
    const int shades[] = {95, 150, 175, 195, 210};
    for (int i = 0; i < 5; ++i) {
        const int g = shades[i];
        cv::circle(image, at.Centre(), radii[i] * 16, cv::Scalar(g - 6, g, g + 4), cv::FILLED,
                   cv::LINE_AA, 4);
    }
    const cv::Scalar recess(28, 30, 32);
    if (hexagonRecess) {
        std::vector<cv::Point2d> hexagon;
        for (int k = 0; k < 6; ++k) {
            const double a = k * 60.0 * 0.0174532925;
            hexagon.emplace_back(46 * std::cos(a), 46 * std::sin(a));
        }
        at.FillPolygon(image, hexagon, recess);
    } else {
        at.FillPolygon(image, Rectangle(-70, -13, 70, 13), recess);
        at.FillPolygon(image, Rectangle(-13, -70, 13, 70), recess);
        at.FillPolygon(image, Rectangle(-22, -22, 22, 22), recess);
    }
}

void DrawThread(cv::Mat& image, const CPlacement& at) {
    // Backlit: bright background, the part as a dark silhouette with faint crest highlights.
    image.setTo(cv::Scalar(214, 218, 216));
    const cv::Scalar body(58, 60, 64);
    at.FillPolygon(image, Rectangle(-250, -105, -170, 105), body); // head, side view
    at.FillPolygon(image, Rectangle(-170, -48, 240, 48), body);    // core of the shank
    const double pitch = 22, rootY = 48, crestY = 62;
    std::vector<cv::Point2d> top{{-170, -rootY}}, bottom{{-170, rootY}};
    for (double x = -170; x + pitch <= 240; x += pitch) {
        top.emplace_back(x + pitch / 2, -crestY);
        top.emplace_back(x + pitch, -rootY);
        bottom.emplace_back(x + pitch / 2 + pitch / 4, crestY); // the helix shifts the far side
        bottom.emplace_back(x + pitch, rootY);
    }
    top.emplace_back(240, -rootY);
    bottom.emplace_back(240, rootY);
    top.emplace_back(240, 0);
    top.emplace_back(-170, 0);
    bottom.emplace_back(240, 0);
    bottom.emplace_back(-170, 0);
    at.FillPolygon(image, top, body);
    at.FillPolygon(image, bottom, body);
    for (double x = -170 + pitch / 2; x + pitch / 4 < 236; x += pitch) {
        cv::line(image, at.Place(x, -crestY + 4), at.Place(x + pitch / 4, crestY - 4),
                 cv::Scalar(92, 96, 100), 2, cv::LINE_AA, 4);
    }
    at.FillPolygon(image, Rectangle(240, -30, 252, 30), body); // chamfered tail
}

void DrawBanner(cv::Mat& image) {
    const cv::Rect banner(CSimulatedScene::kBannerLeft, CSimulatedScene::kBannerTop,
                          CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight);
    const cv::Vec3b c = CSimulatedScene::kBannerColour;
    cv::rectangle(image, banner & cv::Rect(0, 0, image.cols, image.rows),
                  cv::Scalar(c[0], c[1], c[2]), cv::FILLED);
    cv::putText(image, "SIMULATED", cv::Point(banner.x + 8, banner.y + 27),
                cv::FONT_HERSHEY_SIMPLEX, 0.85, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
}

} // namespace

CSimulatedScene::CSimulatedScene(ESceneKind kind, std::uint32_t seed, cv::Size size)
    : m_eKind(kind), m_nSeed(seed),
      m_size(size.width >= 16 && size.height >= 16 ? size : kDrawSize) {
    cv::RNG rng(Mix(seed * 2u + static_cast<std::uint64_t>(kind == ESceneKind::kThreadSide)));
    const cv::Size noiseSize(m_size.width + kNoiseMarginPx, m_size.height + kNoiseMarginPx);
    m_noiseUp.create(noiseSize, CV_8UC3);
    m_noiseDown.create(noiseSize, CV_8UC3);
    rng.fill(m_noiseUp, cv::RNG::UNIFORM, 0, 6);
    rng.fill(m_noiseDown, cv::RNG::UNIFORM, 0, 6);
}

SPartPose CSimulatedScene::GetPose(std::int64_t frame) const {
    const std::int64_t part = std::max<std::int64_t>(frame, 0) / kFramesPerPart;
    cv::RNG rng(Mix((static_cast<std::uint64_t>(m_nSeed) << 32) ^
                    (static_cast<std::uint64_t>(part) * 2 +
                     static_cast<std::uint64_t>(m_eKind == ESceneKind::kThreadSide))));
    SPartPose pose;
    pose.dxPx = rng.uniform(-12.0, 12.0);
    pose.dyPx = rng.uniform(-10.0, 10.0);
    pose.angleDeg = rng.uniform(-6.0, 6.0);
    return pose;
}

void CSimulatedScene::RenderPart(std::int64_t part) {
    cv::Mat picture(kDrawSize, CV_8UC3);
    const CPlacement at(cv::Point2d(320, 240), GetPose(part * kFramesPerPart));
    if (m_eKind == ESceneKind::kHeadTop) {
        DrawHead(picture, at, m_nSeed % 2 == 1);
    } else {
        DrawThread(picture, at);
    }
    if (m_size == kDrawSize) {
        m_base = picture;
    } else {
        cv::resize(picture, m_base, m_size, 0, 0, cv::INTER_AREA);
    }
    m_nBasePart = part;
}

void CSimulatedScene::Render(std::int64_t frame, cv::Mat& out) {
    frame = std::max<std::int64_t>(frame, 0);
    const std::int64_t part = frame / kFramesPerPart;
    if (part != m_nBasePart) {
        RenderPart(part);
    }
    if (out.size() != m_size || out.type() != CV_8UC3) {
        out.create(m_size, CV_8UC3);
    }
    const std::uint64_t h =
        Mix((static_cast<std::uint64_t>(m_nSeed) << 40) ^ static_cast<std::uint64_t>(frame));
    const cv::Rect window(static_cast<int>(h % kNoiseMarginPx),
                          static_cast<int>((h >> 16) % kNoiseMarginPx), m_size.width,
                          m_size.height);
    cv::add(m_base, m_noiseUp(window), out);
    cv::subtract(out, m_noiseDown(window), out);
    DrawBanner(out);
}

cv::Mat CSimulatedScene::Render(std::int64_t frame) {
    cv::Mat out;
    Render(frame, out);
    return out;
}
