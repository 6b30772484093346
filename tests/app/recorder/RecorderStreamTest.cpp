// The recorder as a real process between a real mosquitto and a real PostgreSQL: ten stations
// land exactly once; a kill -9 of the recorder, a broker restart and a database restart in the
// middle of a stream lose and double nothing; two recorders sharing a stream store each part
// once; hostile messages are refused, counted and do not stop the stream.
#include "PlantMessages.h"
#include "RecorderTestSupport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <mosquitto.h>

#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Each test gets its own broker, database and folder. The recorder runs as a separate process, so
// the tests see its work only through SQL queries and its log.
class RecorderStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_postgres.Start()) << m_postgres.Problem();
        ASSERT_TRUE(m_broker.Start());
        m_strDb = m_postgres.Conninfo();
    }
    // Started, and its schema in place.
    void StartRecorder(CRecorderProcess& r, const std::string& group = "") {
        // A failed ASSERT in a helper leaves the helper and not the test, so the test body would
        // still run on after a failure here.
        ASSERT_TRUE(r.Start(m_broker.Port(), m_strDb, group));
        ASSERT_TRUE(WaitUntil(
            [&] { return QueryText(m_strDb, "SELECT to_regclass('refused') IS NOT NULL") == "t"; },
            15s))
            << r.Log();
        // The broker passes a message on only to subscriptions it already has. A part published
        // before the recorder's first one would be lost, and the exact counts would fail.
        std::this_thread::sleep_for(300ms); // its subscription lands
    }
    // The shared check at the end of a stream: waits until the expected number of parts is stored,
    // then looks for repeats and gaps. Published is the count per station, so 60 rounds from 10
    // stations make 600 parts.
    void ExpectEachPartOnce(const CStations& stations, const std::string& log) {
        const std::int64_t n = stations.Published();
        ASSERT_TRUE(WaitForParts(m_strDb, n * stations.Count(), 40s)) << log;
        std::this_thread::sleep_for(500ms); // a late repeat would land now
        const auto summary = SeqSummary(m_strDb);
        // One entry per station that has parts, so a part stored under a strange station fails
        // here.
        ASSERT_EQ(summary.size(), static_cast<std::size_t>(stations.Count())) << log;
        // For 60 rounds the expected text is "60 60 1 60", the same for every station because each
        // publishes once a round.
        const std::string expected =
            std::to_string(n) + " " + std::to_string(n) + " 1 " + std::to_string(n);
        for (const auto& [station, seqs] : summary)
            EXPECT_EQ(seqs, expected) << station;
        // Checked apart from the parts: a repeat that parts turns away could still have been added
        // to the rollup.
        EXPECT_EQ(QueryText(m_strDb, "SELECT sum(n) FROM rollup_hourly WHERE item_no = 0"),
                  std::to_string(n * stations.Count()));
        // The total equals that of the parts because a station's part carries one item.
        EXPECT_EQ(QueryText(m_strDb, "SELECT count(*) FROM item_values"),
                  std::to_string(n * stations.Count()));
    }

    CTestPostgres m_postgres;
    CTestBroker m_broker{kRecorderBrokerConfig};
    CTempFolder m_folder;
    // Taken once in SetUp and still used after the database has been stopped and started, so the
    // server must come back at the same address.
    std::string m_strDb;
};
} // namespace

TEST_F(RecorderStream, TenStationsPartsEventsAndStatusLandExactlyOnce) {
    CRecorderProcess recorder(m_folder, "rec-a");
    StartRecorder(recorder);
    CStations stations(m_folder, m_broker.Port(), 10);
    // An eleventh sender that publishes a status and events but no parts, so it stays out of the
    // per-station count of ten.
    SPlantSettings teacher;
    teacher.strHost = "127.0.0.1";
    teacher.nPort = m_broker.Port();
    teacher.strStationId = "teacher";
    teacher.strQueuePath = m_folder / "teacher-queue.txt";
    CPlantPublisher publisher(teacher, [](const std::string&) {});
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    publisher.SetStatus(
        StatusMessage("teacher", now, {"2.00", "en", "616405_001", "op1", true, {}}));
    STeachSave save{now,
                    "op1",
                    "teach page 0",
                    {{"Prod/616405_001/HdMs.ini", "Item1", "Max", "5.1", "5.2"},
                     {"Prod/616405_001/HdMs.ini", "Item1", "Min", "4.9", "4.8"}}};
    // Both events share one run and have seq 1 and 2, which keeps them apart as separate messages.
    publisher.Publish("event", TeachSavedMessage({"teacher", now, 1, now}, save));
    publisher.Publish("event",
                      EventMessage({"teacher", now, 2, now}, "login", {{"operator", "op1"}}));
    for (int i = 0; i < 30; ++i) {
        stations.PublishRound();
        std::this_thread::sleep_for(10ms);
    }
    // Waits for the stations to hand over everything first, so the time limits that follow measure
    // the recorder.
    ASSERT_TRUE(stations.WaitSent(10s));
    ExpectEachPartOnce(stations, recorder.Log());
    // The events need their own wait: that all parts are stored doesn't tell whether the events
    // are.
    ASSERT_TRUE(
        WaitUntil([&] { return QueryText(m_strDb, "SELECT count(*) FROM events") == "2"; }, 10s));
    // Ordering by idx gives the changes in the order of the message, Max before Min. The login
    // event must add no row.
    EXPECT_EQ(QueryText(m_strDb,
                        "SELECT key || ':' || old_value || '>' || new_value FROM limit_changes "
                        "ORDER BY idx"),
              "Max:5.1>5.2\nMin:4.9>4.8");
    EXPECT_EQ(QueryText(m_strDb,
                        "SELECT online::text || ' ' || (status->>'operator') FROM stations "
                        "WHERE name = 'teacher'"),
              "true op1");
    // The division is on whole numbers: 30 / 7 gives 4 bad parts per station, so 40 in all.
    EXPECT_EQ(QueryText(m_strDb, "SELECT sum(n_ng) FROM rollup_hourly WHERE item_no = 0"),
              std::to_string(10 * (30 / 7)));
}

enum class EDisruption { kKillRecorder, kRestartBroker, kRestartDatabase };

// Takes over the fixture's servers and helpers and adds the parameter, so one test body serves all
// three disruptions.
class RecorderDisruption : public RecorderStream,
                           public ::testing::WithParamInterface<EDisruption> {};

TEST_P(RecorderDisruption, EveryPartIsStoredExactlyOnceInItsStationsOrder) {
    CRecorderProcess recorder(m_folder, "rec-a");
    StartRecorder(recorder);
    if (GetParam() == EDisruption::kRestartDatabase) {
        // A small backlog, so the outage also makes the recorder stop taking from the broker.
        recorder.Terminate();
        // The same client id is used again, so the restarted recorder takes up its own journal and
        // session.
        ASSERT_TRUE(recorder.Start(m_broker.Port(), m_strDb, "", "BacklogMessages=100\n"));
        std::this_thread::sleep_for(500ms);
    }
    CStations stations(m_folder, m_broker.Port(), 10);
    for (int round = 1; round <= 60; ++round) {
        stations.PublishRound();
        std::this_thread::sleep_for(10ms);
        switch (GetParam()) {
        case EDisruption::kKillRecorder:
            // Killed three times in the stream, each time between receipt and commit of
            // something, and started again at once: the journal and the broker's session
            // hold what it had not stored.
            if (round % 15 == 0) {
                // Comes after rounds 15, 30, 45 and 60. The last kill follows the final round, so
                // what was still open then has to be stored by the next process without new parts
                // arriving.
                recorder.Kill9();
                ASSERT_TRUE(recorder.Start(m_broker.Port(), m_strDb));
            }
            break;
        case EDisruption::kRestartBroker:
            if (round == 20)
                m_broker.Stop();
            if (round == 40) {
                // The recorder and the stations were given the port at their start, so the broker
                // has to return on the same one. Until then, the parts of rounds 21 to 40 have to
                // wait on the stations' side.
                ASSERT_TRUE(m_broker.Start());
            }
            break;
        case EDisruption::kRestartDatabase:
            if (round == 20)
                m_postgres.Stop();
            // Rounds 21 to 40 bring 20 x 10 = 200 messages while the database is away, twice the
            // backlog of 100 set above.
            if (round == 40) {
                ASSERT_TRUE(m_postgres.Start());
            }
            break;
        }
    }
    ASSERT_TRUE(stations.WaitSent(20s));
    ExpectEachPartOnce(stations, recorder.Log());
    // Storing everything isn't enough: the recorder must also have come through the outage without
    // ending.
    EXPECT_TRUE(recorder.IsRunning()) << recorder.Log();
    if (GetParam() == EDisruption::kRestartDatabase) {
        // Shows that the backlog did fill up. Without this line the case could pass without the
        // pause ever happening.
        EXPECT_NE(recorder.Log().find("taking no more from the broker"), std::string::npos)
            << recorder.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Outages, RecorderDisruption,
                         ::testing::Values(EDisruption::kKillRecorder, EDisruption::kRestartBroker,
                                           EDisruption::kRestartDatabase),
                         [](const auto& info) {
                             // GoogleTest puts this name at the end of the test's name, where it
                             // must be unique and made of letters, digits or underscores. A new
                             // kind of disruption needs its own case: under default it would get
                             // the same name as the database restart, which GoogleTest rejects.
                             switch (info.param) {
                             case EDisruption::kKillRecorder:
                                 return std::string("KillNineOfTheRecorder");
                             case EDisruption::kRestartBroker:
                                 return std::string("BrokerRestart");
                             default:
                                 return std::string("DatabaseRestart");
                             }
                         });

// The window libmosquitto leaves: it acknowledges a message once the callback returns, long
// before the batch is committed. Held open here (batches gather for 3 s), a kill -9 in it
// must not lose what the broker already let go: the journal brings it in at the next start.
TEST_F(RecorderStream, PartsAcknowledgedButNotCommittedAtAKillComeFromTheJournal) {
    CRecorderProcess recorder(m_folder, "rec-a");
    StartRecorder(recorder);
    // The first start was there to create the schema. With that done, the long batch time of the
    // second start is spent on the parts alone.
    recorder.Terminate();
    ASSERT_TRUE(recorder.Start(m_broker.Port(), m_strDb, "", "BatchMs=3000\n"));
    std::this_thread::sleep_for(500ms); // connected and subscribed again
    // 5 stations times 10 rounds make the 50 messages that the log must name at the end.
    CStations stations(m_folder, m_broker.Port(), 5);
    for (int round = 0; round < 10; ++round)
        stations.PublishRound();
    ASSERT_TRUE(stations.WaitSent(5s)); // the broker has them all
    // The journal's files: the lock file and its segments beside it.
    const auto journalBytes = [&] {
        // Adds up every file whose name begins with the journal's name; rfind with position 0
        // matches at the start of the name only.
        std::uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            if (entry.path().filename().string().rfind("recorder-rec-a.journal", 0) == 0)
                bytes += entry.file_size();
        return bytes;
    };
    // The wait ends well inside the 3 s for which a batch gathers. A longer one could let the
    // commit happen before the kill.
    ASSERT_TRUE(WaitUntil([&] { return journalBytes() > 0; }, 2s));
    std::this_thread::sleep_for(200ms); // every message acknowledged to the broker
    recorder.Kill9();
    // Checks the premise of the test. If a batch had been committed already, the parts below could
    // come from there and say nothing about the journal.
    ASSERT_EQ(QueryText(m_strDb, "SELECT count(*) FROM parts"), "0") << "killed too late";
    // Started without the long batch time, so the journal's messages aren't held back for another
    // 3 s.
    ASSERT_TRUE(recorder.Start(m_broker.Port(), m_strDb));
    ExpectEachPartOnce(stations, recorder.Log());
    EXPECT_NE(recorder.Log().find("writing 50 messages left in the journal"), std::string::npos)
        << recorder.Log();
}

TEST_F(RecorderStream, TwoRecordersSharingTheStreamStoreEachPartOnce) {
    // Different client ids give each recorder its own session and its own journal in the shared
    // folder. The group name "plant" is what makes the broker split the stream between them.
    CRecorderProcess a(m_folder, "rec-a"), b(m_folder, "rec-b");
    StartRecorder(a, "plant");
    StartRecorder(b, "plant");
    CStations stations(m_folder, m_broker.Port(), 10);
    for (int round = 1; round <= 60; ++round) {
        stations.PublishRound();
        std::this_thread::sleep_for(10ms);
        // From round 31 to 40 only b is running and has to carry the stream alone. What a had
        // received but not stored comes back after its restart, possibly when b has stored parts
        // of the same stations with higher numbers.
        if (round == 30)
            a.Kill9();
        if (round == 40) {
            ASSERT_TRUE(a.Start(m_broker.Port(), m_strDb, "plant"));
        }
    }
    ASSERT_TRUE(stations.WaitSent(20s));
    ExpectEachPartOnce(stations, a.Log() + b.Log());
    // Both are ended before their logs are read, so the last count found below is final.
    a.Terminate();
    b.Terminate();
    // Both took a share of the stream.
    for (const CRecorderProcess* r : {&a, &b}) {
        const std::string log = r->Log();
        // Takes the last count in the log. "received " is 9 characters long, so at + 9 is the
        // first digit, and stoll stops at the first character that isn't part of the number.
        const auto at = log.rfind("received ");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_GT(std::stoll(log.substr(at + 9)), 0) << log;
    }
}

TEST_F(RecorderStream, HostileMessagesAreRefusedCountedAndTheStreamGoesOn) {
    CRecorderProcess recorder(m_folder, "rec-a");
    StartRecorder(recorder);
    CStations stations(m_folder, m_broker.Port(), 1);

    SInspectedPart p;
    p.nTimeMs = QDateTime::currentMSecsSinceEpoch();
    p.strProduct = "616405_001";
    // A valid message of station h1. Every changed payload differs from it in one key, so there is
    // one reason to refuse it.
    const QJsonObject good =
        QJsonDocument::fromJson(QByteArray::fromStdString(PartMessage({"h1", 1, 1, p.nTimeMs}, p)))
            .object();
    const auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = good;
        o[QLatin1String(key)] = v;
        return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    };
    // Holds no slash, so the topic keeps its three levels and is refused for the id and not for
    // its shape. It also has no + or #, which MQTT forbids in a topic one publishes to.
    const std::string sqlStation = "x');DROP TABLE parts;--";
    struct SHostile {
        std::string topic, payload, reason;
    };
    // Each reason occurs once, which is why the expected counts below are all 1. The third payload
    // is 10 << 20 = 10485760 bytes.
    const std::vector<SHostile> hostile = {
        {"torvane/h1/part", "{\"v\":1,\"station\":\"h1\",", "bad_json"},
        {"torvane/h1/part", with("seq", "7"), "wrong_type"},
        {"torvane/h1/part", std::string(10 << 20, 'x'), "too_large"},
        {"torvane/" + sqlStation + "/part", with("station", QString::fromStdString(sqlStation)),
         "bad_station_id"},
        {"torvane/h1/part", with("product", QString::fromUtf8("a\0b", 3)), "bad_text"},
        {"torvane/h1/part", with("station", "h2"), "station_mismatch"},
    };
    // A bare client that sends topic and payload just as given, whatever they hold.
    mosquitto* raw = mosquitto_new("hostile", true, nullptr);
    ASSERT_EQ(mosquitto_connect(raw, "127.0.0.1", m_broker.Port(), 10), MOSQ_ERR_SUCCESS);
    // Runs the client's network traffic in its own thread, so that messages go out while the test
    // sleeps.
    mosquitto_loop_start(raw);
    for (int round = 0; round < 20; ++round) {
        stations.PublishRound();
        // The six bad messages go out in the first six of 20 rounds, between good parts, and 14
        // good rounds follow to show that the stream goes on.
        if (round < static_cast<int>(hostile.size())) {
            const SHostile& h = hostile[static_cast<std::size_t>(round)];
            mosquitto_publish(raw, nullptr, h.topic.c_str(), static_cast<int>(h.payload.size()),
                              h.payload.data(), 1, false);
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(stations.WaitSent(10s));
    ExpectEachPartOnce(stations, recorder.Log());
    std::string expected;
    std::vector<std::string> reasons;
    for (const SHostile& h : hostile)
        reasons.push_back(h.reason + " 1");
    // Brings the reasons into the order of the query, as both sides are compared as one text.
    std::sort(reasons.begin(), reasons.end());
    for (const std::string& r : reasons)
        expected += (expected.empty() ? "" : "\n") + r;
    // Polled, because the counts of refusals may reach the database later than the last part.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return QueryText(m_strDb, "SELECT reason || ' ' || n FROM refused ORDER BY reason") ==
                   expected;
        },
        10s))
        << QueryText(m_strDb, "SELECT reason || ' ' || n FROM refused ORDER BY reason") << "\n"
        << recorder.Log();
    // A refused message must not leave its station behind: neither h1, h2 nor the SQL text may
    // appear.
    EXPECT_EQ(QueryText(m_strDb, "SELECT string_agg(name, ',') FROM stations"), "st1");
    EXPECT_NE(recorder.Log().find("refused a message on torvane/h1/part: bad_json"),
              std::string::npos);
    EXPECT_TRUE(recorder.IsRunning());
    // The disconnect has to come first. Without force, mosquitto_loop_stop waits for the thread to
    // end, and the thread ends once the client has disconnected.
    mosquitto_disconnect(raw);
    mosquitto_loop_stop(raw, false);
    mosquitto_destroy(raw);
}
