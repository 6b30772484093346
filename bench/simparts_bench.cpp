// What a simulated camera spends: a steady frame (noise and banner over the part's picture),
// and once per part its truth and picture. Ratios against the block copy of one frame.
#include "SimulatedPart.h"
#include "SimulatedScene.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kFrameBytes = 640 * 480 * 3;


// A frame of a part already drawn (119 of 120 frames at the default pace).
void BM_SceneFrameOfTheSamePart(benchmark::State& state) {
    CSimulatedScene scene(ESceneKind::kHeadTop, 3);
    cv::Mat frame;
    scene.Render(0, frame);
    std::int64_t n = 1;
    for (auto _ : state) {
        scene.Render(n % CSimulatedScene::kFramesPerPart, frame);
        ++n;
        benchmark::DoNotOptimize(frame.data);
    }
}
BENCHMARK(BM_SceneFrameOfTheSamePart);

void BM_DrawPartTruth(benchmark::State& state) {
    SPartOptions options;
    options.dDefectRate = 0.5;
    std::int64_t number = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawPartTruth(4, number++, options));
    }
}
BENCHMARK(BM_DrawPartTruth);

void BM_RenderHeadView(benchmark::State& state) {
    const SPartTruth truth = DrawPartTruth(4, 1, SPartOptions());
    cv::Mat view;
    for (auto _ : state) {
        RenderHeadView(truth, view);
        benchmark::DoNotOptimize(view.data);
    }
}
BENCHMARK(BM_RenderHeadView);

void BM_RenderSideView(benchmark::State& state) {
    const SPartTruth truth = DrawPartTruth(4, 1, SPartOptions());
    cv::Mat view;
    for (auto _ : state) {
        RenderSideView(truth, view);
        benchmark::DoNotOptimize(view.data);
    }
}
BENCHMARK(BM_RenderSideView);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
