// A station with a remote I/O module and the plant link on: the module's link going down and
// coming back reaches the broker as two "io_link" events naming the module.
#include "StationFixture.h"

#include "IoSimProcess.h"
#include "plant/BrokerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {

using namespace std::chrono_literals;

// Picks the link events out of what the collector holds so far, in the order received. A payload
// that isn't a JSON object parses to an empty one, has no "kind" and is skipped.
std::vector<QJsonObject> IoLinkEvents(CCollector& collector) {
    std::vector<QJsonObject> events;
    for (const SReceived& m : collector.Messages()) {
        const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
        if (m.strTopic.endsWith("/event") && o["kind"].toString() == "io_link")
            events.push_back(o);
    }
    return events;
}

TEST_F(StationTest, ALostAndRegainedIoLinkIsPublishedAsPlantEvents) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    // Held by pointer so it can be destroyed mid-test, before its successor takes the same port.
    auto module = std::make_unique<CIoSimProcess>();
    ASSERT_TRUE(module->Start());
    const int port = module->Port();
    Setup("[OutputCard]\nDevice=modbus:127.0.0.1:" + std::to_string(port) +
          "\n[Modbus]\nRetryMs=100\n[Plant]\nBroker=" + broker.Address() + "\nStationId=line-7\n");
    Start();
    const std::string name = "127.0.0.1:" + std::to_string(port) + ":1";
    // Counts are cumulative: seen(2) includes the first "connected". Waiting after each step keeps
    // the next change from starting before the last is published.
    auto seen = [&](std::size_t count) {
        return ProcessEventsUntil([&] {
            QThread::msleep(5);
            return IoLinkEvents(collector).size() >= count;
        });
    };
    ASSERT_TRUE(seen(1));
    module->Kill9();
    module.reset();
    ASSERT_TRUE(seen(2));
    CIoSimProcess back;
    // Same port as before, since the running station's settings still name it.
    ASSERT_TRUE(back.Start(port));
    ASSERT_TRUE(seen(3));
    const std::vector<QJsonObject> events = IoLinkEvents(collector);
    // seen(3) also passes with more than three events, so the exact count is checked here.
    ASSERT_EQ(events.size(), 3u);
    const char* states[] = {"connected", "lost", "connected"};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["details"].toObject()["state"].toString(), states[i]) << i;
        EXPECT_EQ(events[i]["details"].toObject()["module"].toString().toStdString(), name) << i;
        EXPECT_EQ(events[i]["station"].toString(), "line-7");
    }
}

} // namespace
