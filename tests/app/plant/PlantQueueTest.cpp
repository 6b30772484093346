// The on-disk queue: order kept over a reopen, the limit kept by dropping the oldest parts
// first (never what is in flight), the drop counted, a line cut short by a crash skipped.
#include "PlantQueue.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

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
    const std::string path = folder / "queue.txt";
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
    const std::string path = folder / "queue.txt";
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

TEST(PlantQueue, ALineCutShortOrGarbledIsSkippedTheRestKept) {
    CTempFolder folder;
    const std::string path = folder / "queue.txt";
    std::ofstream(path) << "part\t{\"n\":1}\nnonsense\nevent\t{\"e\":2}\npart\t{\"n\":";
    CPlantQueue q(path, 1 << 20);
    EXPECT_EQ(Payloads(q), (std::vector<std::string>{"{\"n\":1}", "{\"e\":2}"}));
    EXPECT_EQ(q.SkippedLines(), 2);
    q.Push(Part(3));
    CPlantQueue again(path, 1 << 20);
    EXPECT_EQ(again.Size(), 3u);
    EXPECT_EQ(again.SkippedLines(), 0);
}
