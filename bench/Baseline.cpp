/*
 * Times a plain copy of one frame and reports the other benchmarks as multiples of it. The
 * reporter passes results through to the console table while collecting CPU times by benchmark
 * name, then prints the ratios in Finalize, when the baseline's time is known whatever the run
 * order.
 */
#include "Baseline.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFrameBytes = 640 * 480 * 3;

void BM_Memcpy921600(benchmark::State& state) {
    std::vector<std::uint8_t> from(kFrameBytes), to(kFrameBytes);
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = std::uint8_t(i * 31);
    for (auto _ : state) {
        // The two calls after the copy make the compiler treat its result as used; otherwise it
        // could drop the memcpy and the baseline would shrink to nothing.
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_Memcpy921600);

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
            // Times arrive in each benchmark's own unit and are stored in nanoseconds: 2.5 ms
            // becomes 2.5 * 1e9 / 1e3 = 2.5e6. With repetitions, the median is reported after the
            // single runs under the same run name and overwrites them.
            m_cpuNs[run.run_name.str()] = run.GetAdjustedCPUTime() *
                                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto memcpy = m_cpuNs.find("BM_Memcpy921600");
        // A command-line filter can leave the baseline out; then only the usual table appears.
        if (memcpy == m_cpuNs.end() || memcpy->second <= 0)
            return;
        for (const auto& [name, ns] : m_cpuNs) {
            std::printf("%-48s %10.3f ms CPU = %8.1f x BM_Memcpy921600\n", name.c_str(), ns / 1e6,
                        ns / memcpy->second);
        }
    }

private:
    std::map<std::string, double> m_cpuNs;
};

} // namespace

int RunBenchmarksWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
