// The per-part work of plant publishing, without a broker: the part message as the GUI thread
// builds it (fifteen checked items), and the on-disk queue's append and acknowledgement as the
// publisher's thread does them for each message while the broker keeps up (the queue empties
// after every acknowledgement), and a message pushed into a queue that is full (the broker
// away), by the queue's limit: its cost must not grow with the limit. At 10 parts a second, a
// part costing T µs of CPU takes T / 1000 % of a core.
#include "Baseline.h"
#include "PlantMessages.h"
#include "PlantQueue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

SInspectedPart FifteenItemPart() {
    static const char* const kNames[15] = {"头径尺寸", "电镀", "真圆度", "表面检查1", "表面检查2",
                                           "针孔同心", "断针", "塞孔",   "头高",      "头宽",
                                           "头下长",   "总长", "牙外径", "牙品质",    "尾部形状"};
    SInspectedPart part;
    part.nTimeMs = 1'800'000'000'123;
    part.strProduct = "616405_001";
    part.strOperator = "admin";
    part.strTrigger = "every:100";
    part.nFrame[0] = 123456;
    part.nFrame[1] = 123455;
    part.nPartNumber[0] = part.nPartNumber[1] = 4321;
    part.bPartOk = false;
    part.bCameraInspected[0] = part.bCameraInspected[1] = part.bCameraInspected[2] = true;
    part.bCameraOk[2] = false;
    part.dInspectMs = 11.734;
    for (int k = 0; k < 15; ++k) {
        SInspectedItem item;
        item.nItemId = k + 1;
        item.strName = kNames[k];
        item.nCamera = k < 8 ? 0 : k < 10 ? 1 : 2;
        item.dValue = 4.987654321 + k;
        item.bHasMin = item.bHasMax = true;
        item.dMin = 4.9 + k;
        item.dMax = 5.1 + k;
        item.eVerdict = k == 14 ? EItemVerdict::kTooLarge : EItemVerdict::kPass;
        part.items.push_back(item);
    }
    return part;
}

void BM_PartMessage(benchmark::State& state) {
    const SInspectedPart part = FifteenItemPart();
    std::int64_t seq = 0;
    for (auto _ : state) {
        std::string message =
            PartMessage({"station-01", 1'800'000'000'000, ++seq, part.nTimeMs}, part);
        benchmark::DoNotOptimize(message.data());
    }
}
BENCHMARK(BM_PartMessage);

// One message appended to the queue file and acknowledged (the file emptied again).
void BM_QueuePushAck(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("torvane-plant-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string message = PartMessage({"station-01", 1, 1, 2}, FifteenItemPart());
    {
        CPlantQueue queue(folder + "/plant-queue.db", std::int64_t(64) << 20);
        for (auto _ : state) {
            queue.Push({"part", message});
            queue.PopFront(1);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_QueuePushAck);

// One message pushed into a full queue of range(0) MB: the oldest are dropped to make room.
void BM_QueuePushFull(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("torvane-plant-bench-full-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string message = PartMessage({"station-01", 1, 1, 2}, FifteenItemPart());
    const std::int64_t limit = state.range(0) << 20;
    {
        CPlantQueue queue(folder + "/plant-queue.db", limit);
        for (std::int64_t filled = 0;
             filled < limit + 4 * static_cast<std::int64_t>(message.size());
             filled += static_cast<std::int64_t>(message.size()))
            queue.Push({"part", message});
        for (auto _ : state)
            queue.Push({"part", message});
        state.counters["queued"] = static_cast<double>(queue.Size());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_QueuePushFull)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
