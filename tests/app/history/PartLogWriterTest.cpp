#include "PartLogWriter.h"
#include "DiagnosticLog.h"
#include "HistoryFixture.h"
#include "PartSpill.h"
#include "SmallFileSystem.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <optional>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <thread>

namespace {

// Waits up to 20 s for `done`.
template <typename F> bool WaitFor(F done) {
    // Up to 2000 sleeps of 10 ms; the condition is asked once more at the end, so that a success
    // during the last sleep still counts.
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
        // The limit holds for the whole process and would hit later tests, so it is lifted even
        // when a failed assertion ended the test early.
        if (m_bLimited)
            setrlimit(RLIMIT_FSIZE, &m_old);
        CHistoryFixture::TearDown();
    }
    // Files of this process may not grow beyond `bytes`; a write past it fails with EFBIG.
    void LimitFileSize(rlim_t bytes) {
        // By default SIGXFSZ ends the process; once it is ignored, the write returns an error
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Lowering the soft limit alone lets an ordinary process raise it again, up to the
        // unchanged hard limit.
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
    // Item 15 is the last one MakePart adds by default, so the parts arrived with all their items.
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
    // 250 parts less the 100 allowed to wait makes 150 dropped.
    EXPECT_EQ(writer.DroppedCount(), 150);
    EXPECT_EQ(writer.PendingCount(), 100u);
    Unlimit();
    ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 100; }));
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    // The newest 100 were kept.
    EXPECT_EQ(db.LatestParts("P1", 1000).back().nTimeMs, 1150);
}

// The writer's own messages, as the program's log file holds them.
class PartLogWriterLogTest : public PartLogWriterTest {
protected:
    void SetUp() override {
        PartLogWriterTest::SetUp();
        const std::optional<std::string> log = OpenDiagnosticLog();
        ASSERT_TRUE(log);
        m_strLog = *log;
    }
    void TearDown() override {
        CloseDiagnosticLog();
        PartLogWriterTest::TearDown();
    }
    std::string Log() const { return ReadFileText(m_strLog); }
    std::string m_strLog;
};

// A part log damaged past its first pages: the writer's quick check finds it, moves it aside
// (said in the log and in its status) and writes the parts into a new file.
TEST_F(PartLogWriterLogTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
    WriteDamagedLog(DbPath(), 3000, 20, 64 * 1024);
    {
        CPartLogWriter writer(Options());
        for (int i = 0; i < 10; ++i)
            writer.Add(MakePart(1000 + i, 0.5));
        ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 10; }));
        const SPartLogStatus status = writer.Status();
        EXPECT_EQ(status.eState, EPartLogState::kWriting);
        ASSERT_NE(status.strMovedAside.find("Results.db.damaged-"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(status.strMovedAside));
        EXPECT_TRUE(CPartLogWriter::StatusText(status).contains("damaged"));
        EXPECT_NE(Log().find("is damaged"), std::string::npos) << Log();
        EXPECT_NE(Log().find(status.strMovedAside), std::string::npos) << Log();
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath(), true));
    EXPECT_EQ(db.PartCount(), 10);
}

// What stops the writing is named in the status and its text, never "LOG FULL" for a file
// that is merely of a newer version or damaged beyond moving.
TEST_F(PartLogWriterTest, TheStatusNamesTheRealState) {
    std::filesystem::create_directories(m_folder / "Database");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(QString::fromStdString(DbPath()));
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(QSqlQuery(raw).exec("PRAGMA user_version=99"));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    const std::string before = ReadFileText(DbPath());
    CPartLogWriter writer(Options());
    std::vector<SPartLogStatus> statuses;
    QObject::connect(
        &writer, &CPartLogWriter::StatusChanged, &writer,
        [&](const SPartLogStatus& s) { statuses.push_back(s); }, Qt::DirectConnection);
    writer.Add(MakePart(1000, 0.5));
    ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    ASSERT_TRUE(WaitFor([&] { return writer.Status().nWaiting == 1; }));
    const SPartLogStatus status = writer.Status();
    EXPECT_EQ(status.eState, EPartLogState::kNewer);
    EXPECT_EQ(CPartLogWriter::StatusText(status), "LOG OF A NEWER VERSION: waiting 1 parts");
    EXPECT_TRUE(ReadFileText(DbPath()) == before); // left as it was for the newer station
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().eState, EPartLogState::kNewer);
}

// On real full and read-only file systems (a small tmpfs): "LOG FULL" and "read-only file
// system", the parts wait and are written once there is room again.
TEST_F(PartLogWriterTest, FullAndReadOnlyFileSystemsAreToldApart) {
    CSmallFileSystem fs(m_folder / "Database", 2 * 1024 * 1024);
    if (!fs.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root in a mount namespace of its own";
    SPartLogOptions options = Options();
    options.nPruneEveryMs = std::numeric_limits<int>::max();
    CPartLogWriter writer(options);
    ASSERT_TRUE(WaitFor([&] { return writer.Status().eState == EPartLogState::kWriting; }));
    fs.Fill();
    for (int i = 0; i < 3000; ++i)
        writer.Add(MakePart(1000 + i, 0.5));
    ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    SPartLogStatus status = writer.Status();
    EXPECT_EQ(status.eState, EPartLogState::kFull);
    EXPECT_TRUE(CPartLogWriter::StatusText(status).startsWith("LOG FULL: waiting "))
        << CPartLogWriter::StatusText(status).toStdString();
    std::filesystem::remove(m_folder / "Database/filler");
    ASSERT_TRUE(fs.MakeReadOnly());
    writer.Add(MakePart(5000, 0.5));
    ASSERT_TRUE(WaitFor([&] { return writer.Status().eState == EPartLogState::kUnwritable; }));
    status = writer.Status();
    EXPECT_EQ(status.strReason, "read-only file system");
    EXPECT_TRUE(CPartLogWriter::StatusText(status).endsWith("(read-only file system)"))
        << CPartLogWriter::StatusText(status).toStdString();
    ASSERT_TRUE(fs.MakeReadOnly(false));
    ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 3001; }));
    EXPECT_EQ(writer.Status().eState, EPartLogState::kWriting);
}

// Parts still waiting at the close are kept beside the log (private, and said in the log), and
// the next writer loads them first and writes them; the file goes once they are in.
TEST_F(PartLogWriterLogTest, PartsWaitingAtTheCloseAreKeptAndWrittenAtTheNextStart) {
    std::filesystem::create_directories(m_folder / "Database");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(QString::fromStdString(DbPath()));
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(QSqlQuery(raw).exec("PRAGMA user_version=99")); // cannot be written
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    const std::string spill = DbPath() + ".waiting";
    {
        CPartLogWriter writer(Options());
        for (int i = 0; i < 120; ++i) {
            SInspectedPart part = MakePart(1000 + i, 0.5, 3);
            part.strOperator = i == 7 ? "=alice" : "alice";
            writer.Add(part);
        }
        ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    }
    ASSERT_TRUE(std::filesystem::exists(spill));
    struct stat st {};
    ASSERT_EQ(stat(spill.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(Log().find("120 parts could not be written to the part log"), std::string::npos)
        << Log();
    EXPECT_NE(Log().find("kept in " + spill), std::string::npos) << Log();

    std::filesystem::remove(DbPath()); // the file of the newer station is gone
    {
        CPartLogWriter writer(Options());
        writer.Add(MakePart(5000, 0.5, 3));
        ASSERT_TRUE(WaitFor([&] { return writer.WrittenCount() == 121; }))
            << writer.Status().strReason << " " << writer.PendingCount();
        EXPECT_EQ(writer.KeptFromEarlierRun(), 120);
        ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(spill); }));
    }
    EXPECT_NE(Log().find("120 parts of an earlier run"), std::string::npos) << Log();
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    const std::vector<SPartRow> rows = db.LatestParts("P1", 200);
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows.front().nTimeMs, 5000); // the new part after the kept ones
    EXPECT_EQ(rows.back().nTimeMs, 1000);
    EXPECT_EQ(rows[rows.size() - 8].strOperator, "=alice");
    EXPECT_EQ(db.LatestValues("P1", 1, 200).size(), 121u);
}

// A full disk at the close: the parts waiting go to the runtime folder (another file system),
// and the next writer takes them from there once the log has room again.
TEST_F(PartLogWriterLogTest, OnAFullDiskTheWaitingPartsAreKeptInTheRuntimeFolder) {
    CSmallFileSystem fs(m_folder / "Database", 8 * 1024 * 1024);
    if (!fs.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root in a mount namespace of its own";
    SPartLogOptions options = Options();
    options.nPruneEveryMs = std::numeric_limits<int>::max();
    const std::vector<std::string> spills = PartSpillPaths(DbPath());
    ASSERT_EQ(spills.size(), 2u);
    EXPECT_EQ(spills[1].rfind(m_runtime.Path(), 0), 0u) << spills[1];
    {
        CPartLogWriter writer(options);
        ASSERT_TRUE(WaitFor([&] { return writer.Status().eState == EPartLogState::kWriting; }));
        fs.Fill();
        for (int i = 0; i < 2000; ++i)
            writer.Add(MakePart(1000 + i, 0.5, 3));
        ASSERT_TRUE(WaitFor([&] { return writer.IsFailing(); }));
    }
    EXPECT_FALSE(std::filesystem::exists(spills[0]));
    ASSERT_TRUE(std::filesystem::exists(spills[1]));
    EXPECT_NE(Log().find("kept in " + spills[1]), std::string::npos) << Log();
    std::filesystem::remove(m_folder / "Database/filler");
    std::int64_t before = 0;
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        before = db.PartCount();
    }
    {
        CPartLogWriter writer(options);
        ASSERT_TRUE(WaitFor([&] {
            return writer.KeptFromEarlierRun() > 0 &&
                   writer.WrittenCount() == writer.KeptFromEarlierRun();
        }));
        EXPECT_EQ(before + writer.KeptFromEarlierRun(), 2000);
        ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(spills[1]); }));
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    EXPECT_EQ(db.PartCount(), 2000); // none lost, none twice
}

// A spill file with a line that is no part: the others are loaded, the line is said.
TEST(PartSpillTest, PartsReadBackAsWrittenAndBadLinesAreLeftOut) {
    CTempFolder folder;
    std::deque<SInspectedPart> parts{MakePart(1000, 0.5, 2), MakePart(2000, 2.75, 2)};
    parts[1].bTimedOut = true;
    parts[1].items[0].dValue = std::nan("");
    parts[1].items[1].eVerdict = EItemVerdict::kError;
    parts[1].items[1].strReason = "no edge";
    const std::string path = folder / "Results.db.waiting";
    std::string error;
    ASSERT_TRUE(WritePartSpill(path, parts, &error)) << error;
    WriteFileText(path, ReadFileText(path) + "{\"not\": \"a part\"}\nnot json\n");
    int unreadable = 0;
    const std::vector<SInspectedPart> read = ReadPartSpill(path, &unreadable);
    EXPECT_EQ(unreadable, 2);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].nTimeMs, 1000);
    EXPECT_EQ(read[0].strOperator, "alice");
    EXPECT_EQ(read[0].items[1].strName, "头径尺寸2");
    EXPECT_DOUBLE_EQ(read[0].items[1].dValue, 2.5);
    EXPECT_TRUE(read[1].bTimedOut);
    EXPECT_TRUE(std::isnan(read[1].items[0].dValue));
    EXPECT_EQ(read[1].items[0].eVerdict, parts[1].items[0].eVerdict);
    EXPECT_EQ(read[1].items[1].eVerdict, EItemVerdict::kError);
    EXPECT_EQ(read[1].items[1].strReason, "no edge");
    EXPECT_EQ(read[1].bCameraOk[1], parts[1].bCameraOk[1]);
}

} // namespace
