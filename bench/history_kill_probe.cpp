// kill -9 while parts are written: a child process hands parts to the part log's writer (as
// the station's GUI thread does, PARTS_PER_S a second, default 1000) until the parent kills
// it with SIGKILL after a random 0.3 .. 1.5 s. Then the parent opens the database, runs
// PRAGMA integrity_check and compares the newest stored part with the newest handed in.
// Usage: history_kill_probe [rounds=50] [folder=/tmp]
#include "PartLogWriter.h"
#include "ResultsDb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct SShared {
    std::atomic<long long> nNext;       // the next part number to hand in
    std::atomic<long long> nLastTimeMs; // time of the last part handed in
};

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void Child(const std::string& path, SShared* shared, int perSecond) {
    SPartLogOptions options;
    options.strPath = path;
    CPartLogWriter writer(options);
    const auto gap = std::chrono::microseconds(1'000'000 / perSecond);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        SInspectedPart part;
        part.nTimeMs = NowMs();
        part.strProduct = "P";
        part.nFrame[0] = shared->nNext.load();
        part.items.resize(15);
        for (int k = 0; k < 15; ++k) {
            part.items[static_cast<std::size_t>(k)].nItemId = k + 1;
            part.items[static_cast<std::size_t>(k)].dValue = k;
        }
        writer.Add(part);
        shared->nLastTimeMs = part.nTimeMs;
        ++shared->nNext;
        next += gap;
        std::this_thread::sleep_until(next);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const int perSecond = std::getenv("PARTS_PER_S") ? std::atoi(std::getenv("PARTS_PER_S")) : 1000;
    const std::string path = folder + "/torvane-kill-probe-" + std::to_string(getpid()) + ".db";
    auto* shared = static_cast<SShared*>(
        mmap(nullptr, sizeof(SShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    shared->nNext = 1;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> runMs(300, 1500);
    int failures = 0;
    long long worstMissing = 0, worstMs = 0, totalMissing = 0;
    for (int round = 1; round <= rounds; ++round) {
        const pid_t child = fork();
        if (child == 0)
            Child(path, shared, perSecond);
        std::this_thread::sleep_for(std::chrono::milliseconds(runMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const long long handed = shared->nNext - 1;
        const long long handedMs = shared->nLastTimeMs;
        CResultsDb db;
        bool ok = db.Open(path);
        long long stored = 0, storedMs = 0;
        std::string check = "not opened";
        if (ok) {
            db.Close();
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "probe");
            raw.setDatabaseName(QString::fromStdString(path));
            raw.open();
            QSqlQuery q(raw);
            q.exec("PRAGMA integrity_check");
            check = q.next() ? q.value(0).toString().toStdString() : "no answer";
            q.exec("SELECT frame1, time_ms FROM parts ORDER BY id DESC LIMIT 1");
            if (q.next()) {
                stored = q.value(0).toLongLong();
                storedMs = q.value(1).toLongLong();
            }
            q.finish();
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase("probe");
        }
        const bool good = ok && check == "ok";
        failures += good ? 0 : 1;
        const long long missing = handed - stored;
        const long long missingMs = stored ? handedMs - storedMs : 0;
        worstMissing = std::max(worstMissing, missing);
        worstMs = std::max(worstMs, missingMs);
        totalMissing += missing;
        std::printf(
            "round %2d: integrity %s, handed %lld, stored %lld, missing %lld parts (%lld ms)\n",
            round, check.c_str(), handed, stored, missing, missingMs);
        // The next child goes on from the stored parts, as a restarted station would.
        shared->nNext = stored + 1;
    }
    std::printf("%d of %d rounds failed; missing at most %lld parts (%lld ms of parts), %.1f on "
                "average, at %d parts/s\n",
                failures, rounds, worstMissing, worstMs, static_cast<double>(totalMissing) / rounds,
                perSecond);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    return failures ? 1 : 0;
}
