// Cost of inspecting one part (all items, both frames) and of each item alone, compared with a
// plain copy of a frame's bytes in the same run (the ratios are printed after the table).
#include "InspectItems.h"
#include "Inspection.h"
#include "SimulatedPart.h"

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

// A good simulated part (a cross recess), its frames with the cameras' noise, the pattern
// taught from the part before it and regions that hold every part of the lot.
SInspectionInput PartInput() {
    const SPartTruth taught = DrawPartTruth(8, 1, SPartOptions());
    const SPartTruth part = DrawPartTruth(8, 2, SPartOptions());
    SInspectionInput input;
    RenderHeadView(part, input.headFrame);
    RenderSideView(part, input.sideFrame);
    AddPictureNoise(input.headFrame, 1);
    AddPictureNoise(input.sideFrame, 2);
    cv::Mat view, grey;
    RenderHeadView(taught, view);
    cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    const cv::Point corner(cvRound(taught.headCentrePx.x) - 160,
                           cvRound(taught.headCentrePx.y) - 160);
    input.pattern.grey = grey(cv::Rect(corner, cv::Size(320, 320))).clone();
    input.pattern.dMinScore = 50;
    input.regions.headEdge = {{320, 240}, 150};
    input.regions.recess = {{320, 240}, 110};
    input.regions.headSide = cv::Rect(cv::Point(60, 50), cv::Point(231, 449));
    input.regions.shank = cv::Rect(cv::Point(170, 140), cv::Point(616, 363));
    for (SItemSetting& item : input.items) {
        item.bCheck = true;
        item.dMin = -1e9;
        item.dMax = 1e9;
        item.dScale = 0.02;
    }
    return input;
}

void Run(benchmark::State& state, const SInspectionInput& input) {
    for (auto _ : state) {
        SInspectionResult result = Inspect(input);
        benchmark::DoNotOptimize(result);
        if (!result.bPartPresent || !result.bPass)
            state.SkipWithError("the good part was not passed");
    }
}

void BM_InspectWholePart(benchmark::State& state) {
    Run(state, PartInput());
}

// One item checked (the pattern search for the part's presence included).
void BM_InspectItem(benchmark::State& state) {
    SInspectionInput input = PartInput();
    for (int i = 0; i < kInspectItemCount; ++i)
        input.items[i].bCheck = i == state.range(0);
    state.SetLabel(InspectItemRules()[state.range(0)].pszName);
    Run(state, input);
}

// What the pattern search alone costs: nothing checked.
void BM_InspectPresenceOnly(benchmark::State& state) {
    SInspectionInput input = PartInput();
    for (SItemSetting& item : input.items)
        item.bCheck = false;
    Run(state, input);
}

BENCHMARK(BM_Memcpy921600);
BENCHMARK(BM_InspectWholePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectPresenceOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectItem)
    ->Unit(benchmark::kMillisecond)
    ->DenseRange(0, 3)
    ->DenseRange(5, kInspectItemCount - 1);

// Prints each benchmark's CPU time as a multiple of the memcpy's once the table is done.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred ||
                !(run.aggregate_name.empty() || run.aggregate_name == "median"))
                continue;
            m_cpuNs[run.run_name.str()] = run.GetAdjustedCPUTime() *
                                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                          benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_labels[run.run_name.str()] = run.report_label;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto memcpy = m_cpuNs.find("BM_Memcpy921600");
        if (memcpy == m_cpuNs.end() || memcpy->second <= 0)
            return;
        for (const auto& [name, ns] : m_cpuNs) {
            std::printf("%-40s %10.3f ms CPU = %8.1f x BM_Memcpy921600 %s\n", name.c_str(),
                        ns / 1e6, ns / memcpy->second, m_labels[name].c_str());
        }
    }

private:
    std::map<std::string, double> m_cpuNs;
    std::map<std::string, std::string> m_labels;
};

} // namespace

int main(int argc, char** argv) {
    // The goal is stated for one core.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
