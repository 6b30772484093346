// The recorder's journal: bounded under a stream that never pauses, and after a kill it gives
// back what was not committed, in order, after at most one segment of stored entries (which the
// database's keys make harmless).
#include "RecorderJournal.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

SJournalEntry Entry(int n) {
    SJournalEntry e;
    e.topic = "torvane/st1/part";
    e.payload = QByteArray::number(n) + QByteArray(200, 'x');
    return e;
}

std::uintmax_t BytesOnDisk(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

} // namespace

// The writer always commits one batch behind the network thread, as under a steady stream: the
// journal never becomes wholly committed, yet its files stay about one segment large.
TEST(RecorderJournal, AStreamThatNeverPausesKeepsTheJournalBounded) {
    CTempFolder folder;
    const std::string path = folder / "recorder-a.journal";
    constexpr int kBatch = 100;
    const int total = 204 * kBatch; // about five segments
    {
        CRecorderJournal journal;
        std::vector<SJournalEntry> left;
        std::string problem;
        ASSERT_TRUE(journal.Open(path, left, problem)) << problem;
        ASSERT_TRUE(left.empty());
        std::uintmax_t most = 0;
        for (int n = 0; n < total; ++n) {
            ASSERT_TRUE(journal.Append(Entry(n)));
            if (n % kBatch == kBatch - 1 && n >= 2 * kBatch) {
                journal.Committed(kBatch); // the batch before the one just taken in
                most = std::max(most, BytesOnDisk(folder.Path()));
            }
        }
        const std::uintmax_t entryBytes = 9 + Entry(0).topic.size() + Entry(0).payload.size();
        EXPECT_LE(most, (CRecorderJournal::kSegmentEntries + 3 * kBatch) * entryBytes)
            << "the journal grew with the stream";
        EXPECT_LE(journal.SegmentCount(), 2u);
        EXPECT_EQ(journal.Appended(), 2 * kBatch); // two batches never committed: "killed"
    }
    CRecorderJournal again;
    std::vector<SJournalEntry> left;
    std::string problem;
    ASSERT_TRUE(again.Open(path, left, problem)) << problem;
    ASSERT_GE(left.size(), static_cast<std::size_t>(2 * kBatch));
    ASSERT_LE(left.size(),
              static_cast<std::size_t>(CRecorderJournal::kSegmentEntries + 2 * kBatch));
    const int first = total - static_cast<int>(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(
            left[i].payload.startsWith(QByteArray::number(first + static_cast<int>(i)) + "x"))
            << i;
    again.Committed(static_cast<std::int64_t>(left.size()));
    EXPECT_EQ(again.Appended(), 0);
}

// Entries written by a recorder that kept them in the journal file itself (before segments)
// still come back first, and are removed once committed.
TEST(RecorderJournal, EntriesInTheLockFileComeBackFirst) {
    CTempFolder folder;
    const std::string path = folder / "recorder-b.journal";
    {
        CRecorderJournal journal;
        std::vector<SJournalEntry> left;
        std::string problem;
        ASSERT_TRUE(journal.Open(path, left, problem)) << problem;
        ASSERT_TRUE(journal.Append(Entry(7)));
    }
    // Move the segment's bytes into the lock file, as an older journal held them.
    const std::string segment = path + ".1";
    std::filesystem::copy_file(segment, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(segment);
    CRecorderJournal journal;
    std::vector<SJournalEntry> left;
    std::string problem;
    ASSERT_TRUE(journal.Open(path, left, problem)) << problem;
    ASSERT_TRUE(journal.Append(Entry(8)));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].payload.startsWith("7x"));
    journal.Committed(1);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(journal.Appended(), 1);
}
