/*
 * Builds each frame from three layers: a clean picture of the current part, a shifted window of
 * noise prepared once, and the banner on top. The constructor draws the noise fields, and Render
 * redraws the part picture only when the frame falls into another part. Truth, noise and window
 * offset all derive from the seed, so a frame does not depend on which frames were rendered before
 * it.
 */
#include "SimulatedScene.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

const cv::Vec3b CSimulatedScene::kBannerColour(0, 0, 200);

namespace {

constexpr int kNoiseMarginPx = 32;
const cv::Size kDrawSize(640, 480);

// Unsigned arithmetic wraps by definition. Neighbouring inputs scatter, which makes the noise jump
// from frame n to n + 1 instead of sliding.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

void DrawBanner(cv::Mat& image, const cv::Mat& mark) {
    const cv::Rect banner(CSimulatedScene::kBannerLeft, CSimulatedScene::kBannerTop,
                          CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight);
    const cv::Vec3b c = CSimulatedScene::kBannerColour;
    cv::rectangle(image, banner & cv::Rect(0, 0, image.cols, image.rows),
                  cv::Scalar(c[0], c[1], c[2]), cv::FILLED);
    if (!mark.empty()) {
        // An oversized mark loses its right and bottom edges: its top-left piece, as large as the
        // clipped place, is copied.
        const cv::Rect place =
            cv::Rect(banner.tl(), mark.size()) & banner & cv::Rect(0, 0, image.cols, image.rows);
        mark(cv::Rect(cv::Point(), place.size())).copyTo(image(place));
        return;
    }
    cv::putText(image, "SIMULATED", cv::Point(banner.x + 8, banner.y + 27),
                cv::FONT_HERSHEY_SIMPLEX, 0.85, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
}

} // namespace

CSimulatedScene::CSimulatedScene(ESceneKind kind, std::uint32_t seed, cv::Size size,
                                 const SPartOptions& parts, std::int64_t framesPerPart)
    : m_eKind(kind), m_nSeed(seed),
      m_size(size.width >= 16 && size.height >= 16 ? size : kDrawSize), m_parts(parts),
      m_nFramesPerPart(std::max<std::int64_t>(framesPerPart, 1)),
      m_truth(DrawPartTruth(seed, 1, parts)) {
    // The lowest bit holds the view: seed 5 gives 10 for the head and 11 for the side, so the two
    // views do not start from the same noise.
    cv::RNG rng(Mix(seed * 2u + static_cast<std::uint64_t>(kind == ESceneKind::kThreadSide)));
    const cv::Size noiseSize(m_size.width + kNoiseMarginPx, m_size.height + kNoiseMarginPx);
    m_noiseUp.create(noiseSize, CV_8UC3);
    m_noiseDown.create(noiseSize, CV_8UC3);
    const double sigma = parts.dNoise;
    if (std::isfinite(sigma) && sigma > 0 && sigma <= 50) {
        // Gaussian noise, one value for the three channels: its rises and its falls.
        cv::Mat noise(noiseSize, CV_32F), rise, fall;
        rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
        // An 8-bit image cannot hold negative values, hence two fields: -3.2 becomes rise 0 and
        // fall 3.
        cv::Mat(cv::max(noise, 0.0)).convertTo(rise, CV_8U);
        cv::Mat(cv::max(-noise, 0.0)).convertTo(fall, CV_8U);
        cv::merge(std::vector<cv::Mat>{rise, rise, rise}, m_noiseUp);
        cv::merge(std::vector<cv::Mat>{fall, fall, fall}, m_noiseDown);
        return;
    }
    rng.fill(m_noiseUp, cv::RNG::UNIFORM, 0, 6);
    rng.fill(m_noiseDown, cv::RNG::UNIFORM, 0, 6);
}

std::int64_t CSimulatedScene::GetPartNumber(std::int64_t frame) const {
    // With 120 frames per part, frames 0 to 119 give 1 and frame 120 gives 2.
    return std::max<std::int64_t>(frame, 0) / m_nFramesPerPart + 1;
}

SPartTruth CSimulatedScene::GetTruth(std::int64_t frame) const {
    return DrawPartTruth(m_nSeed, GetPartNumber(frame), m_parts);
}

SPartPose CSimulatedScene::GetPose(std::int64_t frame) const {
    const SPartTruth truth = GetTruth(frame);
    return m_eKind == ESceneKind::kHeadTop ? truth.headPose : truth.sidePose;
}

void CSimulatedScene::RenderPart(std::int64_t part) {
    m_truth = DrawPartTruth(m_nSeed, part, m_parts);
    cv::Mat picture;
    if (m_eKind == ESceneKind::kHeadTop) {
        RenderHeadView(m_truth, picture);
    } else {
        RenderSideView(m_truth, picture);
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
    const std::int64_t part = GetPartNumber(frame);
    // Parts count from 1, so the initial m_nBasePart of -1 forces a drawing on the first call.
    if (part != m_nBasePart) {
        RenderPart(part);
    }
    if (out.size() != m_size || out.type() != CV_8UC3) {
        out.create(m_size, CV_8UC3);
    }
    const std::uint64_t h =
        Mix((static_cast<std::uint64_t>(m_nSeed) << 40) ^ static_cast<std::uint64_t>(frame));
    // Both offsets lie from 0 to 31, below the margin, so the window stays inside the noise
    // fields.
    const cv::Rect window(static_cast<int>(h % kNoiseMarginPx),
                          static_cast<int>((h >> 16) % kNoiseMarginPx), m_size.width,
                          m_size.height);
    // Both steps saturate: 253 with a rise of 5 and a fall of 2 goes to 255, then 253.
    cv::add(m_base, m_noiseUp(window), out);
    cv::subtract(out, m_noiseDown(window), out);
    DrawBanner(out, m_mark);
}

cv::Mat CSimulatedScene::Render(std::int64_t frame) {
    cv::Mat out;
    Render(frame, out);
    return out;
}
