// The remote I/O module's trigger as the station sees it, against torvane-io-sim (another
// process, on 127.0.0.1):
// - BM_InputEdgeToTrigger: the time from the module's input going on to the link's InputRose
//   arriving on the GUI thread (the iteration time; p50 and p99 as counters). With polling
//   every PollMs the expected median is about PollMs / 2 plus one request's round trip.
// - BM_PollingCpu: the process's CPU per second of wall time while the link polls one input
//   and nothing else runs (the GUI thread sleeps): the link thread's cost, as % of a core.
// Run with --benchmark_min_time or the defaults; PollMs is the argument (1, 5, 10).
#include "Baseline.h"
#include "IoSimProcess.h"
#include "ModbusLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<CModbusLink> WatchingLink(int port, int pollMs) {
    SModbusSettings settings;
    settings.nPollMs = pollMs;
    auto link = std::make_shared<CModbusLink>(SModbusEndpoint{"127.0.0.1", port, 1}, settings);
    link->WatchInput(0);
    return link;
}

void BM_InputEdgeToTrigger(benchmark::State& state) {
    CIoSimProcess module;
    if (!module.Start()) {
        state.SkipWithError("torvane-io-sim did not start");
        return;
    }
    auto link = WatchingLink(module.Port(), static_cast<int>(state.range(0)));
    QEventLoop loop;
    bool risen = false;
    QObject::connect(link.get(), &CModbusLink::InputRose, &loop, [&](int, qint64) {
        risen = true;
        loop.quit();
    });
    while (!link->IsConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the inputs' first read
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    int missed = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        risen = false;
        const auto start = Clock::now();
        module.Send("input 0 1");
        giveUp.start(2000);
        if (!risen)
            loop.exec();
        giveUp.stop();
        missed += risen ? 0 : 1;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000);
        module.Send("input 0 0");
        while (link->Inputs() & 1u) // off long enough to be read before the next edge
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The next edge starts at a random phase of the poll.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 731 * (ms.size() % 7)));
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_ms"] = ms.back();
        state.counters["missed"] = missed;
    }
}
BENCHMARK(BM_InputEdgeToTrigger)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_PollingCpu(benchmark::State& state) {
    CIoSimProcess module;
    if (!module.Start()) {
        state.SkipWithError("torvane-io-sim did not start");
        return;
    }
    auto link = WatchingLink(module.Port(), static_cast<int>(state.range(0)));
    while (!link->IsConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        state.SetIterationTime(cpu);
        state.counters["cpu_pct_of_core"] = 100 * cpu / wall;
    }
}
BENCHMARK(BM_PollingCpu)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    return RunBenchmarksWithRatios(argc, argv);
}
