// torvane-plant-sim: publishes like one or many stations (status, parts, an event now and
// then) through the station's own publisher, for trying the dashboard and loading a broker.
//   torvane-plant-sim --broker host:port [--stations N] [--rate PARTS_PER_S] [--seconds S]
//                     [--name PREFIX] [--bad-every K] [--no-signal-station I]
//                     [--history-minutes M] [--varied 1]
// Runs until --seconds have passed (0 = until killed). Each station has its own connection.
// --history-minutes: each station first sends a part made every 30 s of the last M minutes (as
// after an outage), so a dashboard's hour fills at once. --varied 1: each station fails its own
// item at its own rate, and every tenth drifts (fails often in the last quarter hour).
#include "PlantMessages.h"
#include "PlantPublisher.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// Set by the signal handlers and read at the top of the publishing loop, so a kill leaves the loop
// normally and main still gets to clear the stations.
std::atomic<bool> g_stop{false};

struct SOptions {
    std::string broker = "127.0.0.1:1883";
    int stations = 1;
    double rate = 1;
    double seconds = 0;
    std::string name = "sim";
    int badEvery = 10;
    int noSignalStation = -1;
    int historyMinutes = 0;
    bool varied = false;
};

bool ParseOptions(int argc, char** argv, SOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v)
            return false;
        if (a == "--broker")
            o.broker = v;
        else if (a == "--stations")
            o.stations = std::atoi(v);
        else if (a == "--rate")
            o.rate = std::atof(v);
        else if (a == "--seconds")
            o.seconds = std::atof(v);
        else if (a == "--name")
            o.name = v;
        else if (a == "--bad-every")
            o.badEvery = std::atoi(v);
        else if (a == "--no-signal-station")
            o.noSignalStation = std::atoi(v);
        else if (a == "--history-minutes")
            o.historyMinutes = std::atoi(v);
        else if (a == "--varied")
            o.varied = std::atoi(v) != 0;
        else
            return false;
        ++i;
    }
    return o.stations > 0 && o.rate > 0;
}

const char* const kItems[] = {"头径尺寸", "电镀", "真圆度", "表面检查1", "针孔同心", "头高"};

SInspectedPart MakePart(const std::string& product, std::int64_t n, bool bad,
                        const char* failing = kItems[0],
                        std::int64_t madeMs = QDateTime::currentMSecsSinceEpoch()) {
    SInspectedPart p;
    p.nTimeMs = madeMs;
    p.strProduct = product;
    p.strOperator = "op1";
    p.strTrigger = "every:100";
    p.nFrame[0] = n;
    p.nPartNumber[0] = n;
    p.bPartOk = !bad;
    p.bCameraInspected[0] = true;
    p.bCameraOk[0] = !bad;
    p.dInspectMs = 3.5;
    SInspectedItem item;
    item.nItemId = 1;
    item.strName = failing;
    item.dValue = bad ? 5.31 : 5.02;
    item.bHasMin = item.bHasMax = true;
    item.dMin = 4.9;
    item.dMax = 5.1;
    item.eVerdict = bad ? EItemVerdict::kTooLarge : EItemVerdict::kPass;
    p.items.push_back(item);
    return p;
}
} // namespace

int main(int argc, char** argv) {
    SOptions o;
    SPlantSettings base;
    if (!ParseOptions(argc, argv, o) || !ParseBrokerAddress(o.broker, base.strHost, base.nPort)) {
        std::fprintf(
            stderr,
            "usage: torvane-plant-sim --broker host:port [--stations N] [--rate PARTS_PER_S]"
            " [--seconds S] [--name PREFIX] [--bad-every K] [--no-signal-station I]"
            " [--history-minutes M] [--varied 1]\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::signal(SIGINT, [](int) { g_stop = true; });
    base.nQueueBytes = 8 << 20;

    struct SStation {
        std::string id;
        std::unique_ptr<CPlantPublisher> publisher;
        std::int64_t seq = 0;
    };
    const std::int64_t run = QDateTime::currentMSecsSinceEpoch();
    std::vector<SStation> stations(static_cast<std::size_t>(o.stations));
    // Whether station i's part n (made `ageMs` ago) fails, and which item it fails.
    const auto fails = [&](int i, std::int64_t n, std::int64_t ageMs) {
        if (!o.varied)
            return o.badEvery > 0 && n % o.badEvery == 0;
        const int every = i % 10 == 3 && ageMs < 15 * 60000 ? 3 : 8 + (i * 7) % 40;
        return (n + i) % every == 0;
    };
    const auto itemOf = [&](int i) { return o.varied ? kItems[i % 6] : kItems[0]; };
    for (int i = 0; i < o.stations; ++i) {
        SStation& s = stations[static_cast<std::size_t>(i)];
        SPlantSettings settings = base;
        s.id = SafeStationId(o.name + std::to_string(i + 1));
        settings.strStationId = s.id;
        s.publisher =
            std::make_unique<CPlantPublisher>(settings, [id = s.id](const std::string& t) {
                std::fprintf(stderr, "torvane-plant-sim %s: %s\n", id.c_str(), t.c_str());
            });
        SPlantStatus status;
        status.strVersion = "sim";
        status.strLanguage = "en";
        status.strProduct = "616405_001";
        status.strOperator = "op1";
        status.bInspecting = true;
        const bool dark = i == o.noSignalStation;
        status.cameras = {{"CCD1", dark ? "no_signal" : "live", dark ? 0.0 : 10.0},
                          {"CCD2", "live", 10.0}};
        s.publisher->SetStatus(StatusMessage(s.id, QDateTime::currentMSecsSinceEpoch(), status));
        s.publisher->Publish(
            "event", EventMessage({s.id, run, ++s.seq, run}, "login", {{"operator", "op1"}}));
        for (int k = o.historyMinutes * 2; k > 0; --k) {
            const std::int64_t made = run - k * 30000;
            const bool bad = fails(i, k, k * 30000);
            s.publisher->Publish("part",
                                 PartMessage({s.id, run, ++s.seq, made},
                                             MakePart("616405_001", -k, bad, itemOf(i), made)));
        }
    }

    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration<double>(1.0 / o.rate);
    std::int64_t round = 0;
    while (!g_stop) {
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     period * static_cast<double>(round));
        std::this_thread::sleep_until(due);
        if (o.seconds > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::duration<double>(o.seconds))
            break;
        ++round;
        for (std::size_t i = 0; i < stations.size(); ++i) {
            SStation& s = stations[i];
            const bool bad = fails(static_cast<int>(i), round, 0);
            const SPlantStamp stamp{s.id, run, ++s.seq, QDateTime::currentMSecsSinceEpoch()};
            s.publisher->Publish("part", PartMessage(stamp, MakePart("616405_001", round, bad,
                                                                     itemOf(static_cast<int>(i)))));
        }
    }
    stations.clear(); // each publisher hands over its queue and says offline
    return 0;
}
