// The dashboard flooded with new station ids (any client allowed to publish can do it): each
// iteration takes range(0) status messages of distinct ids and a part of each into the window,
// refreshing it every 500 messages as its timer would, shown on the offscreen platform. Counters:
// the cost per id, the stations kept and tiles shown, and the resident memory the flood added.
#include "Baseline.h"
#include "PlantMessages.h"
#include "PlantWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

double ResidentMB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void BM_DashboardNewIds(benchmark::State& state) {
    const int ids = static_cast<int>(state.range(0));
    std::vector<std::pair<QString, QByteArray>> messages;
    SPlantStatus status{"2.00", "en", "616405_001", "op1", true, {{"CCD1", "live", 10}}};
    for (int i = 0; i < ids; ++i) {
        const std::string id = "flood" + std::to_string(i);
        messages.emplace_back(QString::fromStdString("torvane/" + id + "/status"),
                              QByteArray::fromStdString(StatusMessage(id, 1, status)));
        SInspectedPart part;
        part.bPartOk = i % 3 != 0;
        messages.emplace_back(QString::fromStdString("torvane/" + id + "/part"),
                              QByteArray::fromStdString(PartMessage({id, 100, 1, 1}, part)));
    }
    double addedMB = 0;
    std::size_t kept = 0;
    int shown = 0;
    for (auto _ : state) {
        const double before = ResidentMB();
        CPlantWindow window;
        window.OnConnectionChanged(true);
        window.show();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            window.OnMessage(messages[i].first, messages[i].second);
            if (i % 500 == 499) {
                window.Refresh();
                QCoreApplication::processEvents();
            }
        }
        window.Refresh();
        QCoreApplication::processEvents();
        addedMB = ResidentMB() - before;
        kept = window.Board().Count();
        shown = window.TileCount();
    }
    state.counters["per_id_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ids,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["shown"] = shown;
    state.counters["added_MB"] = addedMB;
}
BENCHMARK(BM_DashboardNewIds)->Arg(3000)->Arg(21000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return RunBenchmarksWithRatios(argc, argv);
}
