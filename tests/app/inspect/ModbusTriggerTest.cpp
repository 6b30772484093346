// The whole loop through a remote I/O module (torvane-io-sim): its discrete input's rising
// edge starts a part by the same path as the other triggers, and the part's verdict pulse
// reaches its coils and ends.
#include "InspectTestApp.h"
#include "IoSimProcess.h"
#include "ModbusLink.h"
#include "ModbusOutputCard.h"
#include "OutputCard.h"
#include "PartFrames.h"
#include "ProductSettings.h"
#include "StationInspection.h"
#include "TriggerSources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// No frame ever comes: every part times out (NG, "测量NG" on line 7).
class CNoFrames : public CPartFrameSource {
public:
    SFrameMark Mark() override { return {}; }
    bool Take(const SFrameMark&, std::int64_t, SPartFrames&) override { return false; }
};

} // namespace

TEST(ModbusTrigger, AnInputEdgeOfTheModuleJudgesAPartWhosePulseReachesTheCoils) {
    App();
    CIoSimProcess module;
    ASSERT_TRUE(module.Start());
    SModbusSettings linkSettings;
    linkSettings.nPollMs = 5;
    auto link =
        std::make_shared<CModbusLink>(SModbusEndpoint{"127.0.0.1", module.Port(), 1}, linkSettings);
    COutputCard card(std::make_unique<CModbusOutputCard>(link));
    SInspectSettings settings;
    settings.bEnabled = true;
    settings.trigger = *ParseInspectTrigger("modbus-input:2");
    settings.nTimeoutMs = 50;
    settings.nPulseMs = 100;
    CProductSettings product;
    CStationInspection inspection(settings, product, &card,
                                  MakeTriggerSource(settings.trigger, nullptr, link),
                                  std::make_unique<CNoFrames>());
    std::vector<SInspectedPart> parts;
    QObject::connect(&inspection, &CStationInspection::PartInspected,
                     [&](const SInspectedPart& part) { parts.push_back(part); });
    ASSERT_TRUE(module.WaitForCoils(0x0000)); // connected, outputs off

    module.Send("input 2 1");
    ASSERT_TRUE(module.WaitForCoils(0x0080)); // the part's NG line ...
    ASSERT_TRUE(module.WaitForCoils(0x0000)); // ... for the pulse time only
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].strTrigger, "modbus-input:2");
    EXPECT_TRUE(parts[0].bTimedOut);

    // Held on: no second part; off (longer than a poll) and on again: the next one.
    WaitWithPump(50);
    EXPECT_EQ(parts.size(), 1u);
    module.Send("input 2 0");
    WaitWithPump(30);
    module.Send("input 2 1");
    ASSERT_TRUE(module.WaitForCoils(0x0080));
    ASSERT_TRUE(module.WaitForCoils(0x0000));
    EXPECT_EQ(parts.size(), 2u);
}
