#include "PartLogWriter.h"
#include "HistoryFixture.h"

#include <chrono>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <thread>

namespace {

// Waits up to 20 s for `done`.
template <typename F> bool WaitFor(F done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class PartLogWriterTest : public CHistoryFixture {
protected:
    SPartLogOptions Options() {
        SPartLogOptions options;
        options.strPath = DbPath();
        options.nBatchMs = 20;
        return options;
    }
    void TearDown() override {
        if (m_bLimited)
            setrlimit(RLIMIT_FSIZE, &m_old);
        CHistoryFixture::TearDown();
    }
    // Files of this process may not grow beyond `bytes`; a write past it fails with EFBIG.
    void LimitFileSize(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        m_bLimited = true;
    }
    void Unlimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        m_bLimited = false;
    }
    rlimit m_old{};
    bool m_bLimited = false;
};

TEST_F(PartLogWriterTest, PartsFromTheGuiThreadLandInBatches) {
    {
        CPartLogWriter writer(Options());
        for (int i = 0; i < 3000; ++i)
            writer.Add(MakePart(1000 + i, 0.5));
        ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 3000; }));
        EXPECT_EQ(writer.DroppedCount(), 0);
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.PartCount(), 3000);
    EXPECT_EQ(db.LatestValues("P1", 15, 5000).size(), 3000u);
}

TEST_F(PartLogWriterTest, DestructorWritesWhatIsWaiting) {
    {
        SPartLogOptions options = Options();
        options.nBatchMs = 60'000; // nothing would be written before the end
        CPartLogWriter writer(options);
        for (int i = 0; i < 10; ++i)
            writer.Add(MakePart(1000 + i, 0.5));
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.PartCount(), 10);
}

TEST_F(PartLogWriterTest, FullDiskKeepsPartsWaitingAndCatchesUpAfterwards) {
    {
        CResultsDb db; // the file exists before the disk "fills"
        ASSERT_TRUE(db.Open(DbPath()));
    }
    LimitFileSize(256 * 1024);
    // The parts are dated 1970: a prune once a slow run passes its period would remove them.
    SPartLogOptions options = Options();
    options.nPruneEveryMs = std::numeric_limits<int>::max();
    CPartLogWriter writer(options);
    std::vector<bool> states;
    QObject::connect(
        &writer, &CPartLogWriter::StateChanged, &writer,
        [&](bool writing, qint64) { states.push_back(writing); }, Qt::DirectConnection);
    for (int i = 0; i < 20'000; ++i)
        writer.Add(MakePart(1000 + i, 0.5));
    ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    const std::int64_t writtenWhileFull = writer.WrittenCount();
    EXPECT_LT(writtenWhileFull, 20'000);
    EXPECT_GT(writer.PendingCount(), 0u);
    Unlimit();
    ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 20'000; }));
    EXPECT_FALSE(writer.IsFailing());
    EXPECT_EQ(writer.DroppedCount(), 0);
    ASSERT_GE(states.size(), 2u);
    EXPECT_FALSE(states.front());
    EXPECT_TRUE(states.back());
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.PartCount(), 20'000); // none twice, none lost
}

TEST_F(PartLogWriterTest, TooManyWaitingPartsDropTheOldestAndCountThem) {
    LimitFileSize(0); // not even the new file's header can be written
    SPartLogOptions options = Options();
    options.nMaxPendingParts = 100;
    CPartLogWriter writer(options);
    for (int i = 0; i < 250; ++i)
        writer.Add(MakePart(1000 + i, 0.5, 1));
    ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    EXPECT_EQ(writer.DroppedCount(), 150);
    EXPECT_EQ(writer.PendingCount(), 100u);
    Unlimit();
    ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 100; }));
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    // The newest 100 were kept.
    EXPECT_EQ(db.LatestParts("P1", 1000).back().nTimeMs, 1150);
}

} // namespace
