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

// The same with Gaussian noise of sigma 8 (the noise fields are made once per scene).
void BM_SceneFrameOfTheSamePartNoisy(benchmark::State& state) {
    SPartOptions options = NominalParts();
    options.dNoise = 8;
    CSimulatedScene scene(ESceneKind::kHeadTop, 3, cv::Size(640, 480), options);
    cv::Mat frame;
    scene.Render(0, frame);
    std::int64_t n = 1;
    for (auto _ : state) {
        scene.Render(n % CSimulatedScene::kFramesPerPart, frame);
        ++n;
        benchmark::DoNotOptimize(frame.data);
    }
}
BENCHMARK(BM_SceneFrameOfTheSamePartNoisy);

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

// The hardest optics of the accuracy tables: blur 1.8 px and a +-20 % light gradient.
SPartOptions BlurredAndLit() {
    SPartOptions options;
    options.dBlur = 1.8;
    options.dLightGradient = 0.2;
    return options;
}

void BM_RenderHeadViewBlurredAndLit(benchmark::State& state) {
    const SPartTruth truth = DrawPartTruth(4, 1, BlurredAndLit());
    cv::Mat view;
    for (auto _ : state) {
        RenderHeadView(truth, view);
        benchmark::DoNotOptimize(view.data);
    }
}
BENCHMARK(BM_RenderHeadViewBlurredAndLit);

void BM_RenderSideViewBlurredAndLit(benchmark::State& state) {
    const SPartTruth truth = DrawPartTruth(4, 1, BlurredAndLit());
    cv::Mat view;
    for (auto _ : state) {
        RenderSideView(truth, view);
        benchmark::DoNotOptimize(view.data);
    }
}
BENCHMARK(BM_RenderSideViewBlurredAndLit);

// Sensor noise of sigma 8 on a picture, as the tests add it.
void BM_AddGaussianNoise(benchmark::State& state) {
    cv::Mat view;
    RenderHeadView(DrawPartTruth(4, 1, SPartOptions()), view);
    std::uint64_t seed = 1;
    for (auto _ : state) {
        cv::Mat noisy = view.clone();
        AddPictureNoise(noisy, seed++, 8);
        benchmark::DoNotOptimize(noisy.data);
    }
}
BENCHMARK(BM_AddGaussianNoise);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
