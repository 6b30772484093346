// Cost of inspecting one part (all items, both frames) and of each item alone, compared with a
// plain copy of a frame's bytes in the same run (the ratios are printed after the table).
#include "HeadEdge.h"
#include "HeadSurface.h"
#include "InspectItems.h"
#include "Inspection.h"
#include "PatternSearch.h"
#include "Recess.h"
#include "Sampling.h"
#include "SimulatedPart.h"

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

// The head view's steps one by one, on the same part.
struct SHeadSteps {
    SInspectionInput input = PartInput();
    cv::Mat grey = ToGrey(input.headFrame);
    SPatternMatch match = FindHeadPattern(grey, input.pattern.grey);
    SHeadEdge edge = FindHeadEdge(grey, input.regions.headEdge);
    SRecess recess = FindRecess(grey, input.regions.recess, &edge.circle);
};

void BM_HeadPattern(benchmark::State& state) {
    const SHeadSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindHeadPattern(steps.grey, steps.input.pattern.grey));
}

void BM_HeadEdge(benchmark::State& state) {
    const SHeadSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindHeadEdge(steps.grey, steps.input.regions.headEdge));
}

void BM_HeadRecess(benchmark::State& state) {
    const SHeadSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FindRecess(steps.grey, steps.input.regions.recess, &steps.edge.circle));
}

void BM_HeadSurface(benchmark::State& state) {
    const SHeadSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            InspectHeadSurface(steps.grey, steps.edge.circle, cv::Mat(), steps.recess.box, 24, 30));
}

void BM_HeadCompareRecess(benchmark::State& state) {
    const SHeadSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareRecess(steps.grey, steps.recess, steps.edge.circle,
                                               steps.input.pattern.grey, steps.match.topLeft,
                                               steps.input.regions.recess));
}

BENCHMARK(BM_InspectWholePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadEdge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadRecess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadCompareRecess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectPresenceOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectItem)
    ->Unit(benchmark::kMillisecond)
    ->DenseRange(0, 3)
    ->DenseRange(5, kInspectItemCount - 1);

} // namespace

int main(int argc, char** argv) {
    // The goal is stated for one core.
    cv::setNumThreads(1);
    return RunBenchmarksWithRatios(argc, argv);
}
