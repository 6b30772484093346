// The station core with no widget, under a QCoreApplication: the real capture service on
// simulated cameras, the carrier line's trigger on a simulated serial line, the verdict on the
// simulated output card, the part in Results.db and the plant's part message (a mosquitto of
// the test's own), each carrying the operator logged in.
#include "StationCore.h"
#include "AppUtil.h"
#include "BrokerFixture.h"
#include "FrameSection.h"
#include "OutputPulse.h"
#include "ResultsDb.h"
#include "SimOutputCard.h"
#include "TeachRecord.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// Stands outside the unnamed namespace so that code in other translation units can link to it.
int BuildLanguageCode() {
    return 1;
}

namespace {

QCoreApplication* EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "core_test";
    static char* argv[] = {name, nullptr};
    // Never deleted, and argc and argv are static because the application keeps references to
    // them.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or the time is up. Plain sleeping would keep this
// thread's timers and queued signals from being handled. The condition is evaluated once more at
// the end, so one that came true in the last round still counts.
template <typename F> bool PumpUntil(F condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class StationCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QCoreApplication::instance(), EnsureCoreApplication()); // no QApplication
        const std::string station = TORVANE_STATION_DIR;
        // copy_file throws when a source is missing, so a station that has not been built fails
        // here and not later as cameras that never come.
        for (const char* file : {"Lensway.exe", "libImlux.so", "libProkill.so"})
            std::filesystem::copy_file(station + "/" + file, m_app / file);
        std::filesystem::create_directories(m_app / "Prod/616405_001");
        for (const char* file : {"HdMs.ini", "WlyHd.ini", "WlyRr.ini", "ROI.ini"})
            std::filesystem::copy_file(std::string(TORVANE_SOURCE_DIR) +
                                           "/resources/demo-product/" + file,
                                       m_app / ("Prod/616405_001/" + std::string(file)));
        // The XDG rules want the runtime folder open to its owner alone.
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        // The process id keeps test runs side by side from sharing one frame section.
        setenv("TORVANE_FRAME_SECTION", ("/torvane-core-" + std::to_string(getpid())).c_str(), 1);
        CAppUtil::OverrideAppFolder(m_app.Path());
    }
    void TearDown() override {
        // The core goes first, while the frame section's name and the folder override are still in
        // place.
        m_core.reset();
        UnlinkFrameSection();
        CAppUtil::OverrideAppFolder("");
    }

    CTempFolder m_app;
    CTempFolder m_runtime;
    std::unique_ptr<CStationCore> m_core;
};

TEST_F(StationCoreTest, ACarrierTriggerJudgesAPartThatReachesTheCardThePartLogAndThePlant) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    // The collector has to be connected before the core can publish, or an early part message
    // could be missed.
    ASSERT_TRUE(collector.WaitConnected());
    // This file does not exist yet. Creating it further down is what raises carrier detect, so the
    // moment of the trigger is the test's choice.
    const std::string carrier = m_runtime / "carrier";
    const std::string outputs = m_app / "outputs";
    // Written before the core is made. The pulse of 2000 ms is longer than the 1500 ms the test
    // waits for the verdict on the card.
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedDefects=0\nSimulatedSpread=0\n"
                  "[RS232COM]\nDevice=sim:" +
                      carrier + "\n[PortAddress]\nDevice=sim\n[OutputCard]\nDevice=sim:" + outputs +
                      "\n[Inspect]\nEnabled=1\nTrigger=lock\nPulseMs=2000\n[Plant]\nBroker=" +
                      broker.Address() + "\nStationId=core-test\n");

    m_core = std::make_unique<CStationCore>();
    std::vector<SInspectedPart> parts;
    QObject::connect(m_core.get(), &CStationCore::PartInspected,
                     [&](const SInspectedPart& part) { parts.push_back(part); });
    int locks = 0;
    // Adds 1 for a lock and 0 for a release, so the sum counts the locks alone.
    QObject::connect(m_core.get(), &CStationCore::TargetsLockTriggered,
                     [&](bool lock) { locks += lock; });
    m_core->Session().LogIn("alice");
    ASSERT_TRUE(m_core->MapFrames());
    m_core->PollCamerasEvery100Ms(); // its watchdog starts the capture service
    m_core->StartMachine();
    ASSERT_NE(m_core->Inspection(), nullptr);
    // The trigger has to wait for both cameras, since the part is expected to be judged without a
    // timeout. The long limit leaves room for the service to start.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return m_core->Health().Health(0) == ESlotHealth::kLive &&
                   m_core->Health().Health(1) == ESlotHealth::kLive;
        },
        20000))
        << "the simulated cameras did not come";

    WriteFileText(carrier, ""); // carrier detect high: a part is in place
    ASSERT_TRUE(PumpUntil([&] { return !parts.empty(); }, 10000)) << "no part was judged";
    // A copy, because the vector may grow and move its elements if another part arrives while
    // events are pumped below.
    const SInspectedPart part = parts.front();
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(part.strTrigger, "lock");
    EXPECT_EQ(part.strOperator, "alice");
    EXPECT_TRUE(part.bPartPresent);
    EXPECT_FALSE(part.bTimedOut);
    // The verdict's lines on the card while the pulse lasts.
    const std::string word = FormatOutputWord(PartOutputLines(part));
    EXPECT_TRUE(PumpUntil([&] { return ReadFileText(outputs) == word; }, 1500))
        << ReadFileText(outputs) << " instead of " << word;

    // Other messages on the broker are passed over; one part message that names the operator is
    // enough.
    EXPECT_TRUE(collector.WaitFor(
        [](const std::vector<SReceived>& messages) {
            for (const SReceived& m : messages)
                if (m.strTopic.endsWith("/part") && m.payload.contains("\"operator\":\"alice\""))
                    return true;
            return false;
        },
        std::chrono::seconds(10)));

    m_core->Shutdown();
    EXPECT_EQ(ReadFileText(outputs), FormatOutputWord(0)); // switched off
    m_core.reset();                                        // the part log writes what waits
    CResultsDb db;
    ASSERT_TRUE(db.Open(m_app / "Database/Results.db"));
    const std::vector<SPartRow> rows = db.LatestParts("616405_001", 10);
    // One row for each signal: no part is lost and none is logged twice. This holds for up to ten
    // parts, the number of rows asked for.
    ASSERT_EQ(rows.size(), parts.size());
    EXPECT_EQ(rows.front().strOperator, "alice");
    EXPECT_EQ(rows.front().strTrigger, "lock");
}

// The one place the operator is known: a login reaches the parts judged afterwards, a logout
// makes them "none", and teach saves carry the name too.
TEST_F(StationCoreTest, TheSessionsOperatorReachesEveryPartAndSave) {
    // There is no serial line here, so parts come from InspectNow alone. Without frames each one
    // waits for its timeout, which 20 ms keeps short.
    WriteFileText(m_app / "Data/setup.ini",
                  "[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n[Inspect]\nEnabled=1\n"
                  "Trigger=lock\nTimeoutMs=20\n");
    m_core = std::make_unique<CStationCore>();
    std::vector<std::string> operators;
    QObject::connect(m_core.get(), &CStationCore::PartInspected,
                     [&](const SInspectedPart& part) { operators.push_back(part.strOperator); });
    std::vector<std::string> savers;
    QObject::connect(m_core.get(), &CStationCore::TeachSaved,
                     [&](const STeachSave& save) { savers.push_back(save.strOperator); });
    m_core->StartMachine(); // no frame section: parts time out, each still judged
    // The steps cover the time before any login, a login, a second login without a logout between
    // that must replace the first, and a logout.
    const struct {
        const char* login; // null: log out
        const char* part;
    } steps[] = {{nullptr, "none"}, {"bob", "bob"}, {"alice", "alice"}, {nullptr, "none"}};
    for (const auto& step : steps) {
        if (step.login)
            m_core->Session().LogIn(step.login);
        else
            m_core->Session().LogOut();
        // Counted before the trigger, so that the wait ends with a new part and back() is not the
        // operator of the step before.
        const size_t before = operators.size();
        ASSERT_TRUE(m_core->InspectNow());
        ASSERT_TRUE(PumpUntil([&] { return operators.size() > before; }, 5000));
        EXPECT_EQ(operators.back(), step.part);
        STeachSave save;
        save.strWhat = "opacity";
        // The save is sent without an operator; the core fills in the name and passes it on as
        // TeachSaved. That happens within the emit, so no events need to be pumped before the
        // check.
        emit TeachSaveNotifier().Saved(save);
        ASSERT_FALSE(savers.empty());
        // With nobody logged in a save carries an empty name, where a part says "none".
        EXPECT_EQ(savers.back(), step.login ? step.login : "");
    }
}

} // namespace
