// The station's plant link on a real broker: the part log's state changes arrive as events.
#include "PlantLink.h"
#include "BrokerFixture.h"
#include "JsonSchemaLite.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::vector<QJsonObject> PartLogEvents(const std::vector<SReceived>& all) {
    std::vector<QJsonObject> events;
    for (const SReceived& m : all) {
        if (!m.strTopic.endsWith("/event"))
            continue;
        EXPECT_TRUE(ValidatePlantMessage("event", m.payload).isEmpty())
            << m.payload.toStdString() << "\n"
            << ValidatePlantMessage("event", m.payload).join('\n').toStdString();
        const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
        if (o["kind"].toString() == "part_log")
            events.push_back(o["details"].toObject());
    }
    return events;
}

// Each change of the part log's state is one event with the parts waiting and dropped; more
// parts waiting in the same state are no new event.
TEST(PlantLink, PartLogStateChangesArriveAsEvents) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    SPlantSettings settings;
    settings.strHost = "127.0.0.1";
    settings.nPort = broker.Port();
    settings.strStationId = "line-9";
    settings.strQueuePath = broker.Folder() / "line-9-queue.txt";
    CPlantLink link(settings, SPlantStatus{});
    link.OnPartLogChanged("full", 12, 0, "disk full");
    link.OnPartLogChanged("full", 400, 3, "disk full");
    link.OnPartLogChanged("writing", 0, 3, "");
    ASSERT_TRUE(collector.WaitFor([](auto& m) { return PartLogEvents(m).size() >= 2; }, 10s));
    const std::vector<QJsonObject> events = PartLogEvents(collector.Messages());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["log"].toString(), "full");
    EXPECT_EQ(events[0]["waiting"].toInt(), 12);
    EXPECT_EQ(events[0]["reason"].toString(), "disk full");
    EXPECT_EQ(events[1]["log"].toString(), "writing");
    EXPECT_EQ(events[1]["dropped"].toInt(), 3);
}

} // namespace
