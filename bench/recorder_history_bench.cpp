// The plant database's read side on a large database (see recorder_history.sh): the plant
// view's yield per station over shift, day and week; a week of one item across the stations
// making one product (trend and Cp/Cpk); one part and its item values by its key. Each is one
// round trip to a server on loopback; the figures are wall time (the work is the server's).
#include "Baseline.h"
#include "PlantHistoryQueries.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Each station's parts are seq 1..PARTS / 200; the script passes that through the environment.
const std::int64_t kSeqs =
    std::getenv("TORVANE_BENCH_SEQS") ? std::atoll(std::getenv("TORVANE_BENCH_SEQS")) : 1000;

PGconn* Connection() {
    static PGconn* c = [] {
        const char* info = std::getenv("TORVANE_BENCH_DB");
        PGconn* conn = PQconnectdb(info ? info : "");
        if (PQstatus(conn) != CONNECTION_OK) {
            std::fprintf(stderr, "recorder_history_bench: set TORVANE_BENCH_DB (%s)\n",
                         PQerrorMessage(conn));
            std::exit(2);
        }
        PQclear(PQexec(conn, "SET TIME ZONE 'UTC'"));
        return conn;
    }();
    return c;
}

void BM_WeekYieldPerStation(benchmark::State& state) {
    QVector<SStationYield> yields;
    QString problem;
    for (auto _ : state)
        if (!QueryYields(Connection(), yields, problem))
            state.SkipWithError(problem.toUtf8().constData());
    state.counters["stations"] = static_cast<double>(yields.size());
}
BENCHMARK(BM_WeekYieldPerStation)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WeekCapabilityOfOneItemAcrossStations(benchmark::State& state) {
    SItemHistory history;
    QString problem;
    for (auto _ : state)
        if (!QueryItemHistory(Connection(), {"616405_001", 1, "head"}, 7, history, problem))
            state.SkipWithError(problem.toUtf8().constData());
    state.counters["stations"] = static_cast<double>(history.stations.size()) - 1;
    state.counters["cpk_all"] = history.stations.isEmpty() ? 0 : history.stations.back().dCpk;
}
BENCHMARK(BM_WeekCapabilityOfOneItemAcrossStations)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OnePartByKey(benchmark::State& state) {
    std::int64_t seq = 1000;
    for (auto _ : state) {
        const std::string s = std::to_string(seq);
        seq = seq * 7919 % kSeqs + 1; // another part each time
        const char* values[] = {"17", "1", s.c_str()};
        PGresult* r = PQexecParams(Connection(), R"(
            SELECT p.*, (SELECT json_agg(v) FROM item_values v
                         WHERE v.station_id = p.station_id AND v.run = p.run AND v.seq = p.seq
                           AND v.part_time = p.part_time)
            FROM parts p WHERE p.station_id = $1::int AND p.run = $2::bigint AND p.seq = $3::bigint)",
                                   3, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
            state.SkipWithError("no part by that key");
        PQclear(r);
    }
}
BENCHMARK(BM_OnePartByKey)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
