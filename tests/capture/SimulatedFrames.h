#pragma once
// Tells which rendered frame a camera delivered: the simulated devices render frame 0, 1, 2 ...
// so a grabbed image must equal one of the first few renderings exactly.
#include "SimulatedScene.h"
#include "SimulatedSource.h"

#include <opencv2/core.hpp>

// Number of the rendered frame of device `index` equal to `image`, or -1 when none of the first
// `searched` frames is.
inline int FindRenderedFrame(const cv::Mat& image, int index, const SSimulatedOptions& options,
                             int searched = 300) {
    CSimulatedScene scene(CSimulatedSource::GetSceneKind(index), options.nSeed,
                          cv::Size(options.nWidth, options.nHeight));
    for (int frame = 0; frame < searched; ++frame) {
        const cv::Mat rendered = scene.Render(frame);
        if (rendered.size() == image.size() && rendered.type() == image.type() &&
            cv::norm(rendered, image, cv::NORM_INF) == 0) {
            return frame;
        }
    }
    return -1;
}
