// torvane-plant-sim: publishes like one or many stations (status, parts, an event now and
// then) through the station's own publisher, for trying the dashboard and loading a broker.
//   torvane-plant-sim --broker host:port [--stations N] [--rate PARTS_PER_S] [--seconds S]
//                     [--name PREFIX] [--bad-every K] [--no-signal-station I]
// Runs until --seconds have passed (0 = until killed). Each station has its own connection.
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
};

// Reads the arguments as pairs of flag and value; an unknown flag or a last flag without a value
// gives false, and main then prints the usage. Text that is no number becomes 0 through atoi and
// atof: "--stations x" then fails the final check, while "--bad-every x" passes and turns bad
// parts off.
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
        else
            return false;
        ++i;
    }
    // main divides by the rate, so 0 must not get through.
    return o.stations > 0 && o.rate > 0;
}

// Builds a part seen by the first camera only, with one measured item. Every result follows `bad`
// so that they agree: 5.31 is above the maximum 5.1 and too large, 5.02 lies within 4.9 to 5.1 and
// passes.
SInspectedPart MakePart(const std::string& product, std::int64_t n, bool bad) {
    SInspectedPart p;
    p.nTimeMs = QDateTime::currentMSecsSinceEpoch();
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
    item.strName = "头径尺寸";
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
            " [--seconds S] [--name PREFIX] [--bad-every K] [--no-signal-station I]\n");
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
    // Taken once, so the stamps of all stations carry the same run value, while each station
    // counts its own seq: 1 for the login event, 2 for its first part.
    const std::int64_t run = QDateTime::currentMSecsSinceEpoch();
    std::vector<SStation> stations(static_cast<std::size_t>(o.stations));
    for (int i = 0; i < o.stations; ++i) {
        SStation& s = stations[static_cast<std::size_t>(i)];
        SPlantSettings settings = base;
        // Names count from 1 but --no-signal-station is compared with i, which counts from 0: with
        // the prefix "sim", station index 1 is the one named from "sim2". The default -1 matches
        // none.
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
    }

    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration<double>(1.0 / o.rate);
    std::int64_t round = 0;
    while (!g_stop) {
        // Due times are counted from the start and not from the last wake-up, so delays do not add
        // up: at 4 parts per second round 8 is due after 2 s. A late round is followed by rounds
        // without a wait until the schedule is met again.
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     period * static_cast<double>(round));
        std::this_thread::sleep_until(due);
        // Checked after the sleep, so the run can outlast the limit by part of a period: with a
        // rate of 0.1 and 5 seconds, the loop publishes at 0 s, sleeps until 10 s and then leaves.
        if (o.seconds > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::duration<double>(o.seconds))
            break;
        // Raised before use, so parts count from 1 and a badEvery of 10 makes rounds 10, 20 and so
        // on bad, at all stations in the same round.
        ++round;
        for (SStation& s : stations) {
            const bool bad = o.badEvery > 0 && round % o.badEvery == 0;
            const SPlantStamp stamp{s.id, run, ++s.seq, QDateTime::currentMSecsSinceEpoch()};
            s.publisher->Publish("part", PartMessage(stamp, MakePart("616405_001", round, bad)));
        }
    }
    stations.clear(); // each publisher hands over its queue and says offline
    return 0;
}
