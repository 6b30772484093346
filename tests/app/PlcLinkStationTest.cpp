// A station with its PLC server on ([Modbus] Listen) and the plant link on, driven by a
// libmodbus client playing the PLC: the document's one place of wiring carries the link's
// state to the status strip and the broker, the trigger coil to a part judged, and the reset
// coil to the station's statistics reset, the lock and clear coils to the targets.
#include "StationFixture.h"

#include "PlcStation.h"
#include "StatusStrip.h"
#include "TimerTable.h"
#include "plant/BrokerFixture.h"
#include "plc/PlcTestClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

namespace {

std::vector<QString> PlcLinkStates(CCollector& collector) {
    std::vector<QString> states;
    for (const SReceived& m : collector.Messages()) {
        const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
        if (m.strTopic.endsWith("/event") && o["kind"].toString() == "plc_link")
            states.push_back(o["details"].toObject()["state"].toString());
    }
    return states;
}

TEST_F(StationTest, APlcTriggersResetsAndIsShownThroughTheStationsWiring) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    CCollector collector(broker.Port());
    ASSERT_TRUE(collector.WaitConnected());
    Setup("[Capture]\nSource=simulated\n[Inspect]\nEnabled=1\nTrigger=plc\nTimeoutMs=100\n"
          "[Modbus]\nListen=127.0.0.1:0\n"
          "Product1=616405_001\n[Plant]\nBroker=" +
          broker.Address() + "\nStationId=line-7\n");
    Start(false);
    // The deferred start-up now, and only once: inspection on, the targets' folder made.
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    ASSERT_NE(m_doc->Plc(), nullptr);
    CStatusStrip* strip = m_frame->StatusStrip();
    auto stripSays = [&](const char* pattern) {
        const QRegularExpression expected(pattern);
        return ProcessEventsUntil([&] {
            m_frame->UpdateStatusStrip();
            return expected.match(strip->PlcLinkText()).hasMatch();
        });
    };
    EXPECT_TRUE(stripSays("^PLC link: waiting for the PLC$")) << strip->PlcLinkText().toStdString();
    EXPECT_EQ(strip->InspectionText(), "Inspect: plc");

    std::vector<SInspectedPart> parts;
    QObject::connect(m_doc.get(), &CTorvaneDoc::PartInspected,
                     [&](const SInspectedPart& part) { parts.push_back(part); });
    int resets = 0;
    QObject::connect(m_doc.get(), &CTorvaneDoc::StatisticsResetRequested, [&] { ++resets; });

    auto plc = std::make_unique<CPlcTestClient>();
    ASSERT_TRUE(plc->Connect(m_doc->Plc()->Server().Port()));
    EXPECT_TRUE(stripSays("^PLC link: connected$")) << strip->PlcLinkText().toStdString();
    ASSERT_TRUE(plc->WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }));
    EXPECT_EQ(plc->Reg(plc::kRegProduct), 1);
    ASSERT_TRUE(plc->Pulse(plc::kCoilTrigger));
    ASSERT_TRUE(plc->WaitFor([](const CPlcTestClient& c) {
        return c.Status(plc::kInputResultValid) && c.Reg(plc::kRegSequence) == 1;
    }));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].strTrigger, "plc");

    ASSERT_TRUE(plc->Pulse(plc::kCoilResetStats));
    ASSERT_TRUE(plc->WaitFor([](const CPlcTestClient& c) { return c.Count(plc::kRegParts) == 0; }));
    EXPECT_EQ(resets, 1);

    // Lock, lock again (no second toggle), clear: as the carrier line.
    for (const auto& [coil, locked] :
         {std::pair{plc::kCoilLockTargets, true}, std::pair{plc::kCoilLockTargets, true},
          std::pair{plc::kCoilClearTargets, false}}) {
        ASSERT_TRUE(plc->Pulse(coil));
        EXPECT_TRUE(ProcessEventsUntil([&] { return m_doc->Targets().m_bTargetsShown == locked; }))
            << coil;
        WaitWithPump(30);
        EXPECT_EQ(m_doc->Targets().m_bTargetsShown, locked) << coil;
    }

    plc.reset();
    EXPECT_TRUE(stripSays("^PLC link: lost since \\d\\d:\\d\\d:\\d\\d$"))
        << strip->PlcLinkText().toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        QThread::msleep(5);
        return PlcLinkStates(collector).size() >= 2;
    }));
    EXPECT_EQ(PlcLinkStates(collector), (std::vector<QString>{"connected", "lost"}));
}

} // namespace
