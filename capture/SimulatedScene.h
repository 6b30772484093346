#pragma once
// Pictures of a simulated camera: a screw head seen from the top (device 0) or the whole screw
// seen from the side (device 1), BGR, with a little noise (SPartOptions::dNoise: Gaussian of that
// sigma) and a "SIMULATED" banner. Every
// `framesPerPart` frames a new part arrives (SimulatedPart.h: its truth and its pictures) and
// holds still while it is shown. Frame n of a scene depends only on its kind, seed, size, part
// options and n, so tests can predict every pixel.
#include "SimulatedPart.h"

#include <cstdint>
#include <opencv2/core.hpp>

enum class ESceneKind { kHeadTop, kThreadSide };

class CSimulatedScene {
public:
    // Frames per arrival of a new part (4 s at 30 frames per second).
    static constexpr std::int64_t kFramesPerPart = 120;
    // The banner with the "SIMULATED" mark: top-left corner, solid colour, no noise.
    static constexpr int kBannerLeft = 8, kBannerTop = 8, kBannerWidth = 176, kBannerHeight = 36;
    static const cv::Vec3b kBannerColour;

    // A size of 0 x 0 or below 16 x 16 is taken as 640 x 480; framesPerPart below 1 as 1.
    CSimulatedScene(ESceneKind kind, std::uint32_t seed, cv::Size size = cv::Size(640, 480),
                    const SPartOptions& parts = NominalParts(),
                    std::int64_t framesPerPart = kFramesPerPart);

    cv::Size GetSize() const { return m_size; }
    std::int64_t GetFramesPerPart() const { return m_nFramesPerPart; }
    // The number (1 = first) of the part that frame `frame` shows (negative counts as 0).
    std::int64_t GetPartNumber(std::int64_t frame) const;
    // The truth of the part that frame `frame` shows.
    SPartTruth GetTruth(std::int64_t frame) const;
    // Where that part lies in this scene's view.
    SPartPose GetPose(std::int64_t frame) const;
    // The truth of the part of the frame rendered last (of part 1 before any rendering).
    const SPartTruth& GetRenderedTruth() const { return m_truth; }

    // Renders frame `frame` (negative counts as 0) into `out`. When `out` already has the
    // scene's size and type CV_8UC3 it is written in place (it may wrap foreign memory with
    // its own row stride); otherwise it is re-created.
    void Render(std::int64_t frame, cv::Mat& out);
    cv::Mat Render(std::int64_t frame);
    // A picture drawn at the banner's corner instead of the word "SIMULATED" (the Chinese
    // build's mark); empty = the word.
    void SetMark(const cv::Mat& mark) { m_mark = mark; }

private:
    void RenderPart(std::int64_t part);

    ESceneKind m_eKind;
    std::uint32_t m_nSeed;
    cv::Size m_size;
    SPartOptions m_parts;
    std::int64_t m_nFramesPerPart;
    cv::Mat m_mark;
    cv::Mat m_base; // the noise-free picture of the current part
    std::int64_t m_nBasePart = -1;
    SPartTruth m_truth;
    cv::Mat m_noiseUp, m_noiseDown; // larger than a frame; a frame uses a shifted window
};
