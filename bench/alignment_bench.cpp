// Cost of one alignment estimate of a 640 x 480 pair, compared with a plain copy of a frame's
// bytes in the same run (the ratios are printed after the table).
#include "Alignment.h"
#include "SimulatedScene.h"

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

void BM_Memcpy921600(benchmark::State& state) {
    std::vector<std::uint8_t> src(kFrameBytes), dst(kFrameBytes);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = std::uint8_t(i * 31);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kFrameBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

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

BENCHMARK(BM_Memcpy921600);
BENCHMARK(BM_EstimatePair640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateLiveAgainstPreparedTarget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateHexagonHeadNextPart)->Unit(benchmark::kMillisecond);

// Prints each benchmark's CPU time as a multiple of the memcpy's once the table is done.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single runs, or the median of repetitions.
            if (run.error_occurred ||
                !(run.aggregate_name.empty() || run.aggregate_name == "median"))
                continue;
            m_cpuNs[run.run_name.str()] = run.GetAdjustedCPUTime() *
                                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto memcpy = m_cpuNs.find("BM_Memcpy921600");
        if (memcpy == m_cpuNs.end() || memcpy->second <= 0)
            return;
        for (const auto& [name, ns] : m_cpuNs) {
            std::printf("%-40s %10.3f ms CPU = %8.1f x BM_Memcpy921600\n", name.c_str(), ns / 1e6,
                        ns / memcpy->second);
        }
    }

private:
    std::map<std::string, double> m_cpuNs;
};

} // namespace

int main(int argc, char** argv) {
    // The goal is stated for one core; the estimator itself leaves OpenCV's threads alone.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
