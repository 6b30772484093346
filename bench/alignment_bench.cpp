// Cost of one alignment estimate of a 640 x 480 pair, compared with a plain copy of a frame's
// bytes in the same run (the ratios are printed after the table).
#include "Alignment.h"
#include "SimulatedScene.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kFrameBytes = 640 * 480 * 3;


// A target frame of the simulated thread and the same picture moved by 7.25 px and 5 degrees.
struct SPair {
    SPair() {
        target = CSimulatedScene(ESceneKind::kThreadSide, 3).Render(0);
        cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(319.5f, 239.5f), 5.0, 1.0);
        motion.at<double>(0, 2) += 7.25;
        motion.at<double>(1, 2) -= 7.25;
        cv::warpAffine(target, live, motion, target.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    }
    cv::Mat target, live;
};

// Everything for one pair: the target's preparation and the live frame's estimate.
void BM_EstimatePair640x480(benchmark::State& state) {
    const SPair pair;
    for (auto _ : state) {
        SAlignment found = EstimateAlignment(pair.target, pair.live);
        benchmark::DoNotOptimize(found);
        if (!found.bValid)
            state.SkipWithError("no estimate");
    }
}

// What the station pays per live frame while a target stays locked.
void BM_EstimateLiveAgainstPreparedTarget(benchmark::State& state) {
    const SPair pair;
    CAlignmentEstimator estimator;
    estimator.SetTarget(pair.target);
    for (auto _ : state) {
        SAlignment found = estimator.Estimate(pair.live);
        benchmark::DoNotOptimize(found);
        if (!found.bValid)
            state.SkipWithError("no estimate");
    }
}

// A round head with a hexagon recess against the next simulated part (the background stays, the
// part moves): the turns a symmetric part fits as well are judged, too.
void BM_EstimateHexagonHeadNextPart(benchmark::State& state) {
    CSimulatedScene scene(ESceneKind::kHeadTop, 7);
    const cv::Mat target = scene.Render(0);
    const cv::Mat live = scene.Render(2 * CSimulatedScene::kFramesPerPart);
    CAlignmentEstimator estimator;
    estimator.SetTarget(target);
    for (auto _ : state) {
        SAlignment found = estimator.Estimate(live);
        benchmark::DoNotOptimize(found);
        if (!found.bValid)
            state.SkipWithError("no estimate");
    }
}

BENCHMARK(BM_EstimatePair640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateLiveAgainstPreparedTarget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateHexagonHeadNextPart)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    // The goal is stated for one core; the estimator itself leaves OpenCV's threads alone.
    cv::setNumThreads(1);
    return RunBenchmarksWithRatios(argc, argv);
}
