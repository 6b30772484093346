// The publisher against a real mosquitto of the test's own: content and schema of what
// arrives, the retained status and the last will, an outage of 10 s without a lost part, a
// full queue, a refused password or certificate.
#include "BrokerFixture.h"
#include "ChildProcess.h"
#include "JsonSchemaLite.h"
#include "PlantMessages.h"
#include "PlantPublisher.h"
#include "PlantQueue.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Collects the publisher's notices for the tests to search. The mutex guards lines because a
// notice may arrive while the test thread is reading them.
struct SNotices {
    std::mutex mutex;
    std::vector<std::string> lines;
    // The returned callback holds a plain pointer to this object, so the SNotices has to outlive
    // the publisher it is given to. The tests therefore declare it before the publisher, which is
    // then destroyed first.
    CPlantPublisher::Notice Hook() {
        return [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(s);
        };
    }
    bool Has(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string All() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return out;
    }
};

// The queue file is named after the station, so two stations on one broker keep separate queues,
// while a second publisher with the same settings opens the queue the first one left behind.
SPlantSettings Settings(const CTestBroker& broker, const std::string& station) {
    SPlantSettings s;
    s.strHost = "127.0.0.1";
    s.nPort = broker.Port();
    s.strStationId = station;
    s.strQueuePath = broker.Folder() / (station + "-queue.db");
    return s;
}

// Builds a part from n alone, so a given number always yields the same part. Each fifth one is
// bad, and the verdict follows n rather than the measured value: n = 5 gives 5.005 with kTooLarge,
// n = 6 gives 5.006 with kPass.
SInspectedPart Part(int n) {
    SInspectedPart p;
    p.nTimeMs = 1797000000000 + n;
    p.strProduct = "616405_001";
    p.nFrame[0] = n;
    p.bPartOk = n % 5 != 0;
    p.items.push_back({1, "头径尺寸", 0, 5.0 + n * 0.001, true, true, 4.9, 5.1,
                       p.bPartOk ? EItemVerdict::kPass : EItemVerdict::kTooLarge, ""});
    return p;
}

// The second stamp field is the same for all parts, so only seq tells one station's messages
// apart. The stamp's last field equals the nTimeMs that Part() sets for the same number.
std::string PartPayload(const std::string& station, std::int64_t seq) {
    return PartMessage({station, 1797000000000, seq, 1797000000000 + seq},
                       Part(static_cast<int>(seq)));
}

// The seq of each part message of `station` in arrival order, each schema-checked.
std::vector<std::int64_t> PartSeqs(const std::vector<SReceived>& all, const std::string& station) {
    std::vector<std::int64_t> seqs;
    for (const SReceived& m : all) {
        // Compares the whole topic, so status and event messages and other stations' parts are
        // left out.
        if (m.strTopic != QString::fromStdString("torvane/" + station + "/part"))
            continue;
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(ValidatePlantMessage("part", m.payload).isEmpty()) << m.payload.toStdString();
        seqs.push_back(
            static_cast<std::int64_t>(QJsonDocument::fromJson(m.payload)["seq"].toDouble()));
    }
    return seqs;
}

// Drops repeats (a message sent again after a broken connection); false when the first
// arrivals are not exactly 1..n in order.
bool CompleteInOrder(const std::vector<std::int64_t>& seqs, std::int64_t n) {
    // next is the lowest seq not yet seen. With n = 4, the arrivals 1 2 3 2 3 4 pass: the second 2
    // and 3 lie below next = 4 and are skipped. 1 2 4 fails at 4, because next is still 3.
    std::int64_t next = 1;
    for (std::int64_t s : seqs) {
        if (s < next)
            continue; // a repeat
        if (s != next)
            return false;
        ++next;
    }
    // Catches a missing tail, which the loop cannot see: 1 2 3 with n = 4 ends with next = 4, not
    // 5. A seq beyond n fails here too.
    return next == n + 1;
}

void ValidateAll(const std::vector<SReceived>& all) {
    for (const SReceived& m : all) {
        // Takes everything from the third topic level on: "torvane/line-1/part" gives "part", the
        // name the schema is looked up by.
        const QString kind = m.strTopic.section('/', 2);
        EXPECT_TRUE(ValidatePlantMessage(kind, m.payload).isEmpty())
            << m.strTopic.toStdString() << " " << m.payload.toStdString() << "\n"
            << ValidatePlantMessage(kind, m.payload).join('\n').toStdString();
    }
}
} // namespace

TEST(PlantBroker, StatusPartsAndEventsArriveValidInOrderAndTheStatusIsRetained) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    SNotices notices;
    {
        // The inner block ends the publisher's life before the checks below it, which look at what
        // a normally closed station leaves on the broker.
        CPlantPublisher publisher(Settings(broker, "line-1"), notices.Hook());
        SPlantStatus status{"2.00", "en", "616405_001", "admin", true, {{"CCD1", "live", 10}}};
        publisher.SetStatus(StatusMessage("line-1", 1797000000000, status));
        // Connects after the status was handed over, so it may receive it live or as the retained
        // copy; either way it counts as one message.
        CCollector early(broker.Port(), "early");
        ASSERT_TRUE(early.WaitConnected());
        publisher.Publish("event", EventMessage({"line-1", 1797000000000, 1, 1797000000001},
                                                "login", {{"operator", "admin"}}));
        for (int seq = 2; seq <= 30; ++seq)
            publisher.Publish("part", PartPayload("line-1", seq));
        // 31 messages are one status, one event with seq 1 and the 29 parts with seq 2 to 30.
        ASSERT_TRUE(early.WaitFor([](auto& m) { return m.size() >= 31; }, 5s)) << notices.All();
        const auto all = early.Messages();
        ValidateAll(all);
        // Events and parts share one seq count, so both go into the check; the status is left out
        // of it.
        std::vector<std::int64_t> seqs;
        for (const SReceived& m : all)
            if (!m.strTopic.endsWith("/status"))
                seqs.push_back(static_cast<std::int64_t>(
                    QJsonDocument::fromJson(m.payload)["seq"].toDouble()));
        EXPECT_TRUE(CompleteInOrder(seqs, 30));
        // Waited for rather than read once, since a message can reach the collector before the
        // publisher has taken it off its backlog.
        EXPECT_TRUE(WaitUntil([&] { return publisher.Backlog() == 0; }, 2s));

        CCollector late(broker.Port(), "late"); // joins after: gets the retained status only
        ASSERT_TRUE(late.WaitFor([](auto& m) { return !m.empty(); }, 5s));
        const SReceived first = late.Messages().front();
        EXPECT_EQ(first.strTopic, "torvane/line-1/status");
        EXPECT_TRUE(first.bRetained);
        EXPECT_EQ(QJsonDocument::fromJson(first.payload)["operator"].toString(), "admin");
    }
    EXPECT_TRUE(notices.Has("connected to 127.0.0.1:")) << notices.All();
    // A station that ends normally leaves "offline" retained.
    CCollector after(broker.Port(), "after");
    ASSERT_TRUE(after.WaitFor([](auto& m) { return !m.empty(); }, 5s));
    // The default of true makes a payload without a boolean "online" fail instead of passing as
    // offline.
    EXPECT_FALSE(QJsonDocument::fromJson(after.Messages().front().payload)["online"].toBool(true));
}

TEST(PlantBroker, KillNineOfAPublishingStationLeavesItsLastWillOffline) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    const pid_t sim = fork();
    if (sim == 0) {
        execl(TORVANE_PLANT_SIM, TORVANE_PLANT_SIM, "--broker", broker.Address().c_str(), "--name",
              "doomed", "--rate", "20", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers
        // and buffered output it copied from the test process.
        _exit(127);
    }
    // True when any message so far is a status of doomed1 with the wanted online value. It
    // searches the whole list, since parts arrive in between.
    auto statusOf = [](const std::vector<SReceived>& all, bool online) {
        for (const SReceived& m : all)
            if (m.strTopic == "torvane/doomed1/status" &&
                QJsonDocument::fromJson(m.payload)["online"].toBool() == online)
                return true;
        return false;
    };
    // More than five messages show that the station is in the middle of publishing, not merely
    // connected, when it is killed.
    ASSERT_TRUE(collector.WaitFor([&](auto& m) { return statusOf(m, true) && m.size() > 5; }, 10s));
    // SIGKILL cannot be caught, so the process has no chance to send "offline" itself; the status
    // awaited below has to come from the broker.
    kill(sim, SIGKILL);
    waitpid(sim, nullptr, 0);
    ASSERT_TRUE(collector.WaitFor([&](auto& m) { return statusOf(m, false); }, 5s));
    ValidateAll(collector.Messages());
    CCollector late(broker.Port(), "late"); // the will is retained
    ASSERT_TRUE(late.WaitFor([&](auto& m) { return statusOf(m, false); }, 5s));
}

TEST(PlantBroker, BrokerStoppedForTenSecondsEveryPartArrivesAfterwardsInOrder) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    SNotices notices;
    const int kParts = 140; // 14 s at 10 parts a second
    {
        CPlantPublisher publisher(Settings(broker, "line-2"), notices.Hook());
        // The broker is down from about second 2 to second 12 of the 14 s loop, so parts are
        // published before, during and after the outage. Until the join only this thread touches
        // the broker.
        std::thread outage([&] {
            std::this_thread::sleep_for(2s);
            broker.Stop();
            std::this_thread::sleep_for(10s);
            broker.Start();
        });
        for (int seq = 1; seq <= kParts; ++seq) {
            const auto t0 = std::chrono::steady_clock::now();
            publisher.Publish("part", PartPayload("line-2", seq));
            // The caller never waits on the network, down or not.
            EXPECT_LT(std::chrono::steady_clock::now() - t0, 50ms);
            std::this_thread::sleep_for(100ms);
        }
        outage.join();
        // The same collector lives through the outage and has to reconnect as well. Parts sent
        // twice around the break are allowed, a gap or a wrong order is not.
        ASSERT_TRUE(collector.WaitFor(
            [&](auto& m) { return CompleteInOrder(PartSeqs(m, "line-2"), kParts); }, 20s))
            << notices.All();
    }
    EXPECT_TRUE(notices.Has("connection to the broker lost")) << notices.All();
}

TEST(PlantBroker, QueueFullDuringAnOutageDropsTheOldestPartsAndSaysSo) {
    CTestBroker broker; // not started yet: the station publishes into the void
    SNotices notices;
    SPlantSettings settings = Settings(broker, "line-3");
    const std::size_t partBytes = PartPayload("line-3", 100).size() + 6;
    // Room for roughly 20 parts and a little more, against 100 parts published, so about 80 have
    // to go. The check for at least 70 leaves slack for payloads of differing length.
    settings.nQueueBytes = static_cast<std::int64_t>(partBytes * 20 + 400);
    CPlantPublisher publisher(settings, notices.Hook());
    publisher.Publish("event", EventMessage({"line-3", 1797000000000, 1, 1797000000000}, "login",
                                            {{"operator", "a"}}));
    for (int seq = 2; seq <= 101; ++seq)
        publisher.Publish("part", PartPayload("line-3", seq));
    // The sum reaches 101 once each message is either queued or dropped; before that the dropped
    // count could still grow.
    ASSERT_TRUE(
        WaitUntil([&] { return publisher.Backlog() + publisher.DroppedTotal() == 101; }, 5s));
    EXPECT_GE(publisher.DroppedTotal(), 70);
    EXPECT_TRUE(notices.Has("oldest messages dropped")) << notices.All();

    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    ASSERT_TRUE(collector.WaitFor(
        [](auto& m) {
            return !m.empty() && QJsonDocument::fromJson(m.back().payload)["seq"].toInt() == 101;
        },
        15s))
        << notices.All();
    const auto all = collector.Messages();
    ValidateAll(all);
    // The event survived; the parts that came are the newest ones, in order, none twice.
    EXPECT_EQ(QJsonDocument::fromJson(all.front().payload)["kind"].toString(), "login");
    const auto seqs = PartSeqs(all, "line-3");
    // Of 101 messages one is the event, so with 80 dropped 20 parts must arrive.
    EXPECT_EQ(static_cast<std::int64_t>(seqs.size()), 101 - 1 - publisher.DroppedTotal());
    // The survivors have to be the last ones without a gap: 20 parts means 102 - 20 = 82 for the
    // first and 101 for the last.
    for (std::size_t i = 0; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i],
                  102 - static_cast<std::int64_t>(seqs.size()) + static_cast<std::int64_t>(i));
}

// A long outage with the queue full: the drops are said once (not once per message), and a
// close with thousands of messages just handed over ends at once, the newest kept on disk.
TEST(PlantBroker, AFullQueueInALongOutageSaysItsDropsOnceAndClosesAtOnce) {
    CTestBroker broker; // never started
    SNotices notices;
    SPlantSettings settings = Settings(broker, "line-11");
    settings.nQueueBytes = 1 << 20;
    const int kParts = 8000; // about four times the limit
    {
        CPlantPublisher publisher(settings, notices.Hook());
        for (int seq = 1; seq <= kParts; ++seq)
            publisher.Publish("part", PartPayload("line-11", seq));
        // With no broker nothing can leave by being sent, so queued and dropped together must come
        // to all 8000.
        ASSERT_TRUE(WaitUntil(
            [&] { return publisher.Backlog() + publisher.DroppedTotal() == kParts; }, 60s));
        EXPECT_GT(publisher.DroppedTotal(), kParts / 2);
        std::lock_guard<std::mutex> lock(notices.mutex);
        EXPECT_EQ(std::count_if(notices.lines.begin(), notices.lines.end(),
                                [](const std::string& l) {
                                    return l.find("oldest messages dropped") != std::string::npos;
                                }),
                  1)
            << notices.All();
    }
    const auto closing = std::chrono::steady_clock::now();
    {
        // Opens the same queue file, already filled by the first publisher, and the seq goes on
        // from 8001. The block ends without waiting, so the destructor meets messages that were
        // only just handed over.
        CPlantPublisher publisher(settings, notices.Hook());
        for (int seq = kParts + 1; seq <= 2 * kParts; ++seq)
            publisher.Publish("part", PartPayload("line-11", seq));
    }
    // The time covers opening the queue, 8000 calls of Publish and the destructor.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s) << "the close hangs";
    // Reads the file directly once the publisher is gone, to see what really reached the disk.
    CPlantQueue left(settings.strQueuePath, settings.nQueueBytes);
    // ASSERT, because Size() - 1 below would wrap around on an empty queue.
    ASSERT_GT(left.Size(), 0u);
    EXPECT_LE(left.Bytes(), settings.nQueueBytes);
    EXPECT_EQ(QJsonDocument::fromJson(
                  QByteArray::fromStdString(left.At(left.Size() - 1).strPayload))["seq"]
                  .toInt(),
              2 * kParts);
}

TEST(PlantBroker, AWrongPasswordOrCertificateIsSaidClearlyAndTheStationGoesOn) {
    CTempFolder secrets;
    const std::string passwords = secrets / "passwords";
    // mosquitto_passwd writes the hashed entry for user "station", password "right".
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " station right").c_str()), 0);
    CTestBroker authBroker("allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_TRUE(authBroker.Start());
    const std::string wrong = authBroker.Folder() / "wrong";
    std::ofstream(wrong) << "wrong\n";
    const std::string right = authBroker.Folder() / "right";
    std::ofstream(right) << "right\n";
    // Only the name is made; the file is deliberately not created.
    const std::string missingCa = authBroker.Folder() / "no-such-ca.pem";
    // Files that are no small regular file: read as they were, they would block the publisher
    // (a FIFO) or fill its memory (a device without end).
    const std::string fifo = authBroker.Folder() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = authBroker.Folder() / "huge";
    std::ofstream(huge) << std::string(100000, 'x') << "\n";

    // The certificate cases use the right password, so that only the certificate file can be what
    // stops the connection.
    const struct {
        const char* what;
        const char* station; // each its own queue file
        std::string passwordFile;
        std::string caFile;
        const char* said;
    } cases[] = {
        {"wrong password", "line-4", wrong, "",
         "refused the station: Connection Refused: not authorised"},
        {"certificate file missing", "line-6", right, missingCa, "TLS files refused"},
        {"password file is a device", "line-7", "/dev/zero", "", "is not a regular file"},
        {"password file is a FIFO", "line-8", fifo, "", "is not a regular file"},
        {"password file too large", "line-9", huge, "", "is larger than"},
        {"certificate file is a FIFO", "line-10", right, fifo, "TLS files refused"},
    };
    for (const auto& c : cases) {
        SNotices notices;
        SPlantSettings s = Settings(authBroker, c.station);
        s.strUser = "station";
        s.strPasswordFile = c.passwordFile;
        s.strCaFile = c.caFile;
        CPlantPublisher publisher(s, notices.Hook());
        EXPECT_TRUE(WaitUntil([&] { return notices.Has(c.said); }, 5s)) << c.what << "\n"
                                                                        << notices.All();
        for (int seq = 1; seq <= 5; ++seq)
            publisher.Publish("part", PartPayload(c.station, seq));
        // The queue starts empty for each station, so exactly 5 shows that the refused station
        // still takes parts in and keeps them.
        EXPECT_TRUE(WaitUntil([&] { return publisher.Backlog() == 5; }, 2s)) << c.what;
        EXPECT_FALSE(publisher.IsConnected()) << c.what;
    }
    // The right password gets through, so the refusal above was the password's doing; that
    // its file is readable by all is said.
    SNotices notices;
    SPlantSettings s = Settings(authBroker, "line-5");
    s.strUser = "station";
    s.strPasswordFile = right;
    // Set before the publisher is made and independent of the umask, so that the notice about
    // other readers is certain to be due.
    chmod(right.c_str(), 0644);
    CPlantPublisher publisher(s, notices.Hook());
    EXPECT_TRUE(WaitUntil([&] { return publisher.IsConnected(); }, 5s)) << notices.All();
    EXPECT_TRUE(notices.Has("can be read by others than its owner")) << notices.All();
}
