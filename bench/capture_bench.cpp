// Publishing a grabbed frame should cost no more than the plain block copy of one slot.
#include "CaptureService.h"
#include "FrameCamera.h"
#include "FrameSection.h"
#include "SimulatedSource.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


// One GrabFrame result copied into slot 0 of a mapped section; the wait for the camera is not
// part of the measurement.
void BM_PublishFrame(benchmark::State& state) {
    const std::string name = "/torvane-bench-frames-" + std::to_string(getpid());
    setenv("TORVANE_FRAME_SECTION", name.c_str(), 1);
    if (!MapFrameSection()) {
        state.SkipWithError("cannot map the frame section");
        return;
    }
    CSimulatedSource source;
    CFrameCamera camera(source);
    if (!camera.OpenCamera(0, kFrameWidth, kFrameHeight)) {
        state.SkipWithError(camera.GetLastError().c_str());
    } else {
        const cv::Mat& frame = camera.GrabFrame();
        for (auto _ : state) {
            benchmark::DoNotOptimize(PublishFrame(0, frame));
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameSlotBytes));
    }
    camera.CloseCamera();
    UnmapFrameSection();
    UnlinkFrameSection();
}
BENCHMARK(BM_PublishFrame);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
