// The part log (Results.db) at scale. The large database (TORVANE_BENCH_PARTS parts, default
// 5,000,000, 15 items each, 12 parts a second) is made once beside the benchmark
// (history-bench-N.db) and reused by later runs; making it takes minutes and about 3 GB.
#include "Baseline.h"
#include "CsvExport.h"
#include "ItemStats.h"
#include "ResultsDb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

namespace {

// Times inserting, reading, statistics, CSV export and file size of the part database on synthetic
// parts. Batch derives each part's time and frame numbers from its running number, so batches made
// one after another join without gaps. Large supplies one stock database shared by all benchmarks
// except BM_InsertParts, which fills a file of its own. Benchmarks that append to the stock close
// their handle and then call TrimLarge, so that the next one finds the same parts again. main
// creates the Qt application first, because the file paths depend on it.
constexpr std::int64_t kStartMs = 1'700'000'000'000;
// Integer division makes this 83 ms, not 83.33, so parts come slightly faster than 12 a second: a
// day of 86,400,000 ms holds 1,040,963 whole steps.
constexpr std::int64_t kPartEveryMs = 1000 / 12;

// Makes parts number first to first + count - 1. The caller passes the generator by reference so
// that its state moves on: successive batches get different noise, while a fixed seed repeats the
// same sequence in every run. The product name must match the one the queries below ask for.
std::vector<SInspectedPart> Batch(std::int64_t first, int count, std::mt19937& random) {
    std::normal_distribution<double> spread(0, 0.02);
    std::vector<SInspectedPart> parts(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        SInspectedPart& part = parts[static_cast<std::size_t>(n)];
        part.nTimeMs = kStartMs + (first + n) * kPartEveryMs;
        part.strProduct = "616405_001";
        part.strOperator = "admin";
        part.strTrigger = "lock";
        part.nFrame[0] = part.nFrame[1] = first + n;
        part.bPartOk = true;
        part.bCameraInspected[0] = part.bCameraInspected[1] = true;
        part.items.resize(15);
        for (int k = 0; k < 15; ++k) {
            SInspectedItem& item = part.items[static_cast<std::size_t>(k)];
            item.nItemId = k + 1;
            item.strName = "头径尺寸";
            item.nCamera = k % 3;
            // Item k + 1 is centred on 5 + k with sigma 0.02 and limits 0.1 to either side, which
            // is five sigma. Item 7, the one queried below, has k = 6: mean 11, limits 10.9 and
            // 11.1, so Cpk should come out near 0.1 / (3 * 0.02) = 1.67.
            item.dValue = 5 + k + spread(random);
            item.bHasMin = item.bHasMax = true;
            item.dMin = 4.9 + k;
            item.dMax = 5.1 + k;
        }
    }
    return parts;
}

// Resolves a name against the executable's folder rather than the working directory, so a later
// run started from elsewhere still finds the large database. Needs a live QCoreApplication.
std::string BesideTheBenchmark(const std::string& name) {
    return (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name)
        .string();
}

// CPU time of all threads of the process together; time spent waiting for the disk is not in it.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Batches of parts with 15 items into a database that grows from empty over the run.
void BM_InsertParts(benchmark::State& state) {
    const std::string path = BesideTheBenchmark("history-bench-insert.db");
    // SQLite keeps a write-ahead log and its index in side files, so they go together with the
    // database; a leftover log must not sit beside a new, empty file.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    CResultsDb db;
    if (!db.Open(path)) {
        state.SkipWithError("cannot open");
        return;
    }
    std::mt19937 random(1);
    std::int64_t next = 0;
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Making the random parts is kept off the clock; only InsertParts is timed.
        state.PauseTiming();
        const std::vector<SInspectedPart> parts = Batch(next, batch, random);
        state.ResumeTiming();
        db.InsertParts(parts);
        next += batch;
    }
    state.counters["parts_per_s"] =
        benchmark::Counter(static_cast<double>(next), benchmark::Counter::kIsRate);
    db.Close();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
}

struct SLargeDb {
    std::string strPath;
    std::int64_t nParts = 0;
};

// The static is initialised once, by the first caller, which may then wait for the whole database
// to be made. Callers ask for it before their timing loop starts, so that work stays out of their
// figures. A database that is only partly filled is continued from its part count, not started
// again.
SLargeDb& Large() {
    static SLargeDb large = [] {
        SLargeDb l;
        const char* env = std::getenv("TORVANE_BENCH_PARTS");
        l.nParts = env ? std::atoll(env) : 5'000'000;
        l.strPath = BesideTheBenchmark("history-bench-" + std::to_string(l.nParts) + ".db");
        CResultsDb db;
        db.Open(l.strPath);
        std::int64_t have = db.PartCount();
        const std::int64_t before = have;
        std::mt19937 random(2);
        double insertSeconds = 0;
        while (have < l.nParts) {
            // The last batch is cut to what is left: with 2,500 parts wanted, the batches are
            // 1000, 1000 and 500.
            const int n = static_cast<int>(std::min<std::int64_t>(1000, l.nParts - have));
            const std::vector<SInspectedPart> batch = Batch(have, n, random);
            const double start = ProcessCpuSeconds();
            db.InsertParts(batch);
            insertSeconds += ProcessCpuSeconds() - start;
            have += n;
        }
        if (have > before)
            std::cerr << "made " << have - before << " parts in batches of 1000: "
                      << static_cast<double>(have - before) / insertSeconds
                      << " parts per CPU second\n";
        return l;
    }();
    return large;
}

void BM_LatestValues1000(benchmark::State& state) {
    CResultsDb db;
    // The path and the product are the stock's own; the lookup is repeated on one open handle, so
    // opening the database is not timed.
    db.Open(Large().strPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.LatestValues("616405_001", 7, 1000));
    state.counters["parts_in_db"] = static_cast<double>(Large().nParts);
}

// Takes the parts a benchmark appended out of the large database again.
void TrimLarge() {
    {
        // A separate named Qt connection, used directly for SQL. The inner scope destroys the
        // query and the connection object before removeDatabase, which requires that nothing still
        // uses the connection.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "bench_trim");
        raw.setDatabaseName(QString::fromStdString(Large().strPath));
        raw.open();
        QSqlQuery q(raw);
        // Runs over the 15 item ids that Batch gives out; if Batch made more items, this bound
        // would have to grow too, or their rows would stay behind. Ids up to nParts count as the
        // stock and are kept.
        for (int item = 1; item <= 15; ++item)
            q.exec(QStringLiteral("DELETE FROM items WHERE item_id = %1 AND part_id > %2")
                       .arg(item)
                       .arg(Large().nParts));
        q.exec(QStringLiteral("DELETE FROM parts WHERE id > %1").arg(Large().nParts));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase("bench_trim");
}

// Batches of 1,000 parts appended to the large database (taken out again afterwards).
void BM_InsertPartsIntoLarge(benchmark::State& state) {
    const SLargeDb& large = Large();
    CResultsDb db;
    db.Open(large.strPath);
    std::mt19937 random(3);
    // Numbering goes on where the stock ends, so the first appended part is 83 ms younger than the
    // last stock part. The rate below subtracts this start: 50 rounds add 50,000 parts, whatever
    // the size of the stock.
    std::int64_t next = large.nParts;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<SInspectedPart> parts = Batch(next, 1000, random);
        state.ResumeTiming();
        db.InsertParts(parts);
        next += 1000;
    }
    state.counters["parts_per_s"] =
        benchmark::Counter(static_cast<double>(next - large.nParts), benchmark::Counter::kIsRate);
    db.Close();
    TrimLarge();
}

// The history window's figures of one item over the newest day (12 parts a second: 1,036,800
// parts): Cp, Cpk, mean, σ and the histogram, as its worker thread computes them.
void BM_CpkOneDay(benchmark::State& state) {
    CResultsDb db;
    db.Open(Large().strPath);
    // Time of the newest stock part, whose number is nParts - 1 because numbering starts at 0. The
    // default 5,000,000 parts span about 4.8 days, so a one-day window is full; a much smaller
    // TORVANE_BENCH_PARTS leaves it partly empty.
    const std::int64_t lastMs = kStartMs + (Large().nParts - 1) * kPartEveryMs;
    const std::atomic<bool> cancel{false};
    // Declared outside the loop so that the counters below can report the last round's figures.
    SStatsResult result;
    for (auto _ : state) {
        result =
            ComputeItemStats(db, "616405_001", 7, lastMs - 86'400'000, lastMs, cancel, [](int) {});
        benchmark::DoNotOptimize(result);
    }
    state.counters["values"] = static_cast<double>(result.nCount);
    state.counters["cpk"] = result.dCpk.value_or(0);
    state.counters["sigma"] = result.dSigma;
}

// The same after a product change within the day: one part of another product, then one more
// of this product, appended (and taken out afterwards). The day's parts are no longer one range
// of ids, so the other product's part is left out on the way.
void BM_CpkOneDayAfterAProductChange(benchmark::State& state) {
    const std::int64_t lastMs = kStartMs + (Large().nParts - 1) * kPartEveryMs;
    {
        CResultsDb db;
        db.Open(Large().strPath);
        std::mt19937 random(4);
        std::vector<SInspectedPart> parts = Batch(Large().nParts, 2, random);
        parts[0].strProduct = "616405_002";
        // Both parts are set 1 ms after the stock, and the window below moves by the same 1 ms to
        // reach them. No stock part drops out at the other end: the oldest one inside lies
        // 1,040,963 * 83 = 86,399,929 ms before lastMs, still within the moved start.
        parts[0].nTimeMs = parts[1].nTimeMs = lastMs + 1;
        db.InsertParts(parts);
    }
    CResultsDb db;
    db.Open(Large().strPath);
    const std::atomic<bool> cancel{false};
    SStatsResult result;
    for (auto _ : state) {
        result = ComputeItemStats(db, "616405_001", 7, lastMs + 1 - 86'400'000, lastMs + 1, cancel,
                                  [](int) {});
        benchmark::DoNotOptimize(result);
    }
    state.counters["values"] = static_cast<double>(result.nCount);
    db.Close();
    TrimLarge();
}

// The newest hour (43,200 parts with 15 items each) exported as the history window does.
void BM_ExportCsvOneHour(benchmark::State& state) {
    CResultsDb db;
    db.Open(Large().strPath);
    const std::int64_t lastMs = kStartMs + (Large().nParts - 1) * kPartEveryMs;
    const std::string path = BesideTheBenchmark("history-bench-export.csv");
    std::int64_t parts = 0;
    for (auto _ : state) {
        const ECsvResult result = ExportCsv(db, "616405_001", lastMs - 3'600'000, lastMs, path,
                                            [&](std::int64_t done, std::int64_t) {
                                                // Each call overwrites the count, so after the loop
                                                // it holds the last progress reported by one export,
                                                // not a sum over the rounds.
                                                parts = done;
                                                return true;
                                            });
        if (result != ECsvResult::kWritten)
            state.SkipWithError("export failed");
    }
    state.counters["parts"] = static_cast<double>(parts);
    // One export's parts times the number of rounds gives the total that kIsRate divides by the
    // measured time.
    state.counters["parts_per_s"] = benchmark::Counter(
        static_cast<double>(parts) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

void BM_FileSizePerMillion(benchmark::State& state) {
    CResultsDb db;
    db.Open(Large().strPath);
    db.Close();
    for (auto _ : state)
        benchmark::DoNotOptimize(QFileInfo(QString::fromStdString(Large().strPath)).size());
    // The log file counts as well, since it may hold pages not yet moved into the database;
    // QFileInfo gives size 0 when it does not exist. For example, 3e9 bytes for 5,000,000 parts
    // are 3000 MB / 5 = 600 MB per million.
    const double bytes =
        static_cast<double>(QFileInfo(QString::fromStdString(Large().strPath)).size() +
                            QFileInfo(QString::fromStdString(Large().strPath + "-wal")).size());
    const double millions = static_cast<double>(Large().nParts) / 1e6;
    state.counters["MB_per_million_parts"] = bytes / 1e6 / millions;
    // Without the free pages the parts appended and taken out again by the benchmarks above
    // left in the file (a station's file reuses them for new parts).
    double used = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "bench_size");
        raw.setDatabaseName(QString::fromStdString(Large().strPath));
        raw.open();
        QSqlQuery q(raw);
        if (q.exec("SELECT (page_count - freelist_count) * page_size FROM pragma_page_count,"
                   " pragma_freelist_count, pragma_page_size") &&
            q.next())
            used = q.value(0).toDouble();
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase("bench_size");
    state.counters["MB_in_use_per_million_parts"] = used / 1e6 / millions;
}

} // namespace

// Fixed iterations fix the final size of the growing database: 5,000 parts with batches of 100 and
// 50,000 with batches of 1000.
BENCHMARK(BM_InsertParts)->Arg(100)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertPartsIntoLarge)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatestValues1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpkOneDay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpkOneDayAfterAProductChange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCsvOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);
// One round is enough, as the result is in the counters and not in the time. Registered after the
// appending benchmarks, so the file size includes the free pages they leave.
BENCHMARK(BM_FileSizePerMillion)->Iterations(1);

int main(int argc, char** argv) {
    // Must exist before any benchmark runs and outlive them all: applicationDirPath needs it, and
    // so do Qt's SQL drivers.
    QCoreApplication app(argc, argv);
    return RunBenchmarksWithRatios(argc, argv);
}
