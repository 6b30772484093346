// The on-disk queue: order kept over a reopen, the limit kept by dropping the oldest parts
// first (never what is in flight) a block at a time, the drop counted, the old text queue taken
// over with a line cut short by a crash skipped, the files private.
#include "PlantQueue.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {
SPlantRecord Part(int n) {
    return {"part", "{\"n\":" + std::to_string(1000 + n) + "}"}; // 12 bytes payload, 18 per line
}
SPlantRecord Event(int n) {
    return {"event", "{\"e\":" + std::to_string(1000 + n) + "}"}; // 19 per line
}
std::vector<std::string> Payloads(const CPlantQueue& q) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < q.Size(); ++i)
        out.push_back(q.At(i).strPayload);
    return out;
}
} // namespace

TEST(PlantQueue, KeepsOrderOverAReopenAndForgetsWhatWasAcknowledged) {
    CTempFolder folder;
    const std::string path = folder / "queue.db";
    {
        CPlantQueue q(path, 1 << 20);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(q.Push(i % 3 ? Part(i) : Event(i)));
        q.PopFront(4);
    }
    CPlantQueue again(path, 1 << 20);
    ASSERT_EQ(again.Size(), 6u);
    EXPECT_EQ(again.At(0).strPayload, "{\"n\":1004}");
    EXPECT_EQ(again.At(5).strPayload, "{\"e\":1009}");
    again.PopFront(6);
    CPlantQueue empty(path, 1 << 20);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(PlantQueue, FullDropsOldestPartsFirstKeepsEventsAndInFlightAndCounts) {
    CTempFolder folder;
    const std::string path = folder / "queue.db";
    CPlantQueue q(path, 18 * 4 + 19); // four parts and one event
    q.Push(Part(0));
    q.Push(Event(1));
    q.Push(Part(2));
    q.Push(Part(3));
    q.Push(Part(4));
    EXPECT_EQ(q.TakeDropped(), 0);
    q.Push(Part(5), 1); // the first message is in flight: the oldest part after it goes
    EXPECT_EQ(Payloads(q), (std::vector<std::string>{"{\"n\":1000}", "{\"e\":1001}", "{\"n\":1003}",
                                                     "{\"n\":1004}", "{\"n\":1005}"}));
    q.Push(Part(6));
    q.Push(Part(7));
    EXPECT_EQ(q.TakeDropped(), 3);
    EXPECT_EQ(q.TakeDropped(), 0);
    EXPECT_EQ(q.At(0).strPayload, "{\"e\":1001}"); // the event outlived older parts
    EXPECT_LE(q.Bytes(), 18 * 4 + 19);
    CPlantQueue reread(path, 18 * 4 + 19); // the file says the same after the drops
    EXPECT_EQ(Payloads(reread), Payloads(q));
}

// The text queue of earlier versions is taken over once: its readable lines join the queue in
// order, a garbled or cut line is skipped and counted, the old file goes.
TEST(PlantQueue, TheOldTextQueueIsTakenOverOnceGarbledLinesSkipped) {
    CTempFolder folder;
    const std::string path = folder / "queue.db";
    const std::string old = folder / "plant-queue.txt";
    std::ofstream(old) << "part\t{\"n\":1}\nnonsense\nevent\t{\"e\":2}\npart\t{\"n\":";
    {
        CPlantQueue q(path, 1 << 20, old);
        EXPECT_EQ(Payloads(q), (std::vector<std::string>{"{\"n\":1}", "{\"e\":2}"}));
        EXPECT_EQ(q.SkippedLines(), 2);
        EXPECT_EQ(q.Migrated(), 2);
        EXPECT_FALSE(std::filesystem::exists(old));
        q.Push(Part(3));
    }
    std::ofstream(old) << "part\t{\"n\":4}\n"; // written by an older station started meanwhile
    CPlantQueue again(path, 1 << 20, old);
    EXPECT_EQ(Payloads(again),
              (std::vector<std::string>{"{\"n\":1}", "{\"e\":2}", "{\"n\":1003}", "{\"n\":4}"}));
    EXPECT_EQ(again.SkippedLines(), 0);
}

// A full queue makes room a block at a time (a sixteenth of its limit), so the messages after
// a drop go in without another one: the cost of a message does not depend on how full it is.
TEST(PlantQueue, AFullQueueDropsTheOldestInBlocksNotOneByOne) {
    CTempFolder folder;
    const std::int64_t limit = 64 << 10;
    CPlantQueue q(folder / "queue.db", limit);
    q.Push(Part(0));
    const std::int64_t each = q.Bytes();
    for (int n = 1; q.Bytes() + each <= limit; ++n)
        q.Push(Part(n % 9000));
    ASSERT_EQ(q.TakeDropped(), 0);
    q.Push(Part(1)); // full: a block goes
    const std::int64_t block = q.TakeDropped();
    EXPECT_GE(block * each, limit / 16);
    for (int i = 0; i < 100; ++i)
        q.Push(Part(2));
    EXPECT_EQ(q.TakeDropped(), 0);
    EXPECT_LE(q.Bytes(), limit);
    const std::size_t kept = q.Size();
    CPlantQueue reread(folder / "queue.db", limit);
    EXPECT_EQ(reread.Size(), kept);
    EXPECT_EQ(reread.At(kept - 1).strPayload, "{\"n\":1002}");
}

// The queue holds what the station produced: its file and journal are the owner's alone, also
// when an earlier version left it readable by all.
TEST(PlantQueue, TheQueueFilesAreTheOwnersAlone) {
    CTempFolder folder;
    const std::string fresh = folder / "fresh.db";
    const std::string loose = folder / "loose.db";
    std::ofstream(loose).flush();
    chmod(loose.c_str(), 0644);
    for (const std::string& path : {fresh, loose}) {
        CPlantQueue q(path, 1 << 20);
        q.Push(Part(1));
        for (const std::string& file : {path, path + "-wal"}) {
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        }
    }
}
