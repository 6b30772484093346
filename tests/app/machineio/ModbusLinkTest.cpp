// The link to a remote I/O module against torvane-io-sim (libmodbus's server side) on
// 127.0.0.1: the output word on the coils, input edges, a module killed and back, a module
// that stops answering while the GUI thread keeps running.
#include "ModbusLink.h"
#include "CoreApp.h"
#include "IoSimProcess.h"
#include "ModbusEndpoint.h"
#include "ModbusLinks.h"
#include "ModbusOutputCard.h"
#include "NoOutputCard.h"
#include "OutputCard.h"
#include "OutputCardOpen.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

SModbusSettings FastSettings() {
    SModbusSettings settings;
    settings.nPollMs = 5;
    settings.nRetryMs = 100;
    return settings;
}

std::shared_ptr<CModbusLink> LinkTo(int port, const SModbusSettings& settings = FastSettings()) {
    return std::make_shared<CModbusLink>(SModbusEndpoint{"127.0.0.1", port, 1}, settings);
}

struct SLinkEvents {
    explicit SLinkEvents(CModbusLink* link) {
        QObject::connect(link, &CModbusLink::LinkChanged, &context,
                         [this](bool connected, qint64) { changes.push_back(connected); });
        QObject::connect(link, &CModbusLink::InputRose, &context,
                         [this](int n, qint64) { rises.push_back(n); });
    }
    QObject context; // receives on the GUI thread: the link's signals arrive queued
    std::vector<bool> changes;
    std::vector<int> rises;
};

} // namespace

TEST(ModbusEndpoint, DeviceTextsParseOrAreRefused) {
    struct SCase {
        const char* text;
        bool ok;
        const char* host;
        int port;
        int unit;
    };
    const SCase cases[] = {
        {"127.0.0.1:1502", true, "127.0.0.1", 1502, 1},
        {"io-rack.local:502:7", true, "io-rack.local", 502, 7},
        {"10.0.0.9:502:0", true, "10.0.0.9", 502, 0},
        {"10.0.0.9:502:248", false, "", 0, 0},
        {"10.0.0.9:0", false, "", 0, 0},
        {"10.0.0.9:65536", false, "", 0, 0},
        {"10.0.0.9", false, "", 0, 0},
        {":502", false, "", 0, 0},
        {"10.0.0.9:502:", false, "", 0, 0},
        {"10.0.0.9:5x2", false, "", 0, 0},
        {"host name:502", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const SCase& c : cases) {
        const auto parsed = ParseModbusEndpoint(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed->strHost, c.host) << c.text;
        EXPECT_EQ(parsed->nPort, c.port) << c.text;
        EXPECT_EQ(parsed->nUnit, c.unit) << c.text;
    }
}

// A malformed module address gives no card (never a simulated one, never a crash); a good one
// a Modbus card, whose writes fail while nothing answers.
TEST(ModbusEndpoint, OutputCardDeviceModbusOpensTheModuleOrNoCard) {
    App();
    EXPECT_NE(dynamic_cast<CNoOutputCard*>(OpenOutputCardDevice("modbus:").get()), nullptr);
    EXPECT_NE(dynamic_cast<CNoOutputCard*>(OpenOutputCardDevice("modbus:host").get()), nullptr);
    auto device = OpenOutputCardDevice("modbus:127.0.0.1:1");
    ASSERT_NE(dynamic_cast<CModbusOutputCard*>(device.get()), nullptr);
    EXPECT_FALSE(device->IsSimulated());
    EXPECT_EQ(device->Write(0x28), kCardFailure); // port 1: nobody listens
}

TEST(ModbusLink, TheOutputWordReachesTheCoilsAndEveryChangeIsWritten) {
    CIoSimProcess module;
    ASSERT_TRUE(module.Start());
    COutputCard card(std::make_unique<CModbusOutputCard>(LinkTo(module.Port())));
    ASSERT_TRUE(module.WaitForCoils(0x0000)); // the first word on connection: all off
    card.SetOutputBits(0x00FF, 0x0028);
    ASSERT_TRUE(module.WaitForCoils(0x0028));
    card.SetOutputBit(15, true);
    ASSERT_TRUE(module.WaitForCoils(0x8028));
    EXPECT_TRUE(card.SetOutputBits(0xFFFF, 0));
    ASSERT_TRUE(module.WaitForCoils(0x0000));
    EXPECT_TRUE(card.ResetAndClose());
}

// A rising edge triggers once; an input already on when the link connects is no edge, and
// inputs that are not watched trigger nothing.
TEST(ModbusLink, ARisingEdgeOfAWatchedInputIsReportedOnce) {
    CIoSimProcess module;
    ASSERT_TRUE(module.Start());
    module.Send("input 3 1");
    auto link = LinkTo(module.Port());
    SLinkEvents events(link.get());
    link->WatchInput(3);
    ASSERT_TRUE(PumpUntil([&] { return link->IsConnected() && (link->Inputs() & 0x8); }));
    WaitWithPump(50);
    EXPECT_TRUE(events.rises.empty());

    module.Send("input 3 0");
    module.Send("input 4 1");
    ASSERT_TRUE(PumpUntil([&] { return (link->Inputs() & 0x8) == 0; }));
    WaitWithPump(50);
    module.Send("input 3 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.rises.empty(); }));
    WaitWithPump(50);
    EXPECT_EQ(events.rises, std::vector<int>{3});
}

// kill -9 of the module: the loss is seen and said once, a word set meanwhile is kept (the
// write says it did not reach the machine), and the new module gets that word on connection.
TEST(ModbusLink, AModuleKilledAndBackGetsTheLatestWordAgain) {
    auto module = std::make_unique<CIoSimProcess>();
    ASSERT_TRUE(module->Start());
    const int port = module->Port();
    auto link = LinkTo(port);
    SLinkEvents events(link.get());
    COutputCard card(std::make_unique<CModbusOutputCard>(link));
    ASSERT_TRUE(PumpUntil([&] { return link->IsConnected(); }));
    card.SetOutputBits(0xFFFF, 0x0001);
    ASSERT_TRUE(module->WaitForCoils(0x0001));

    module->Kill9();
    module.reset();
    ASSERT_TRUE(PumpUntil([&] { return !link->IsConnected(); }));
    EXPECT_FALSE(card.SetOutputBits(0xFFFF, 0x0082)); // the verdict while the link is down
    WaitWithPump(300);                                // several failed attempts: said once
    EXPECT_EQ(events.changes, (std::vector<bool>{true, false}));

    CIoSimProcess back;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(back.Start(port));
    ASSERT_TRUE(back.WaitForCoils(0x0082));
    ASSERT_TRUE(PumpUntil([&] { return events.changes.size() == 3; }));
    // What did not reach the machine meanwhile is said, not dropped silently.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "1 output word(s) set while it was down did not reach it, the latest (0x0082)"),
              std::string::npos);
    EXPECT_EQ(events.changes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(back.CoilWords().front(), 0x0082u);
}

// A module that accepts requests and never answers holds the link's thread for the response
// time-out of every request; the GUI thread goes on writing words and running its timer.
TEST(ModbusLink, AModuleThatStopsAnsweringNeverHoldsTheGuiThread) {
    CIoSimProcess module;
    ASSERT_TRUE(module.Start());
    auto link = LinkTo(module.Port());
    SLinkEvents events(link.get());
    link->WatchInput(0);
    COutputCard card(std::make_unique<CModbusOutputCard>(link));
    ASSERT_TRUE(PumpUntil([&] { return link->IsConnected(); }));
    module.Send("mute 1");

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGapMs = 0;
    int writes = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, clock.elapsed() - last);
        last = clock.elapsed();
        if (++writes % 10 == 0)
            card.SetOutputBit(writes / 10 % 16, true);
    });
    tick.start(2);
    ASSERT_TRUE(PumpUntil([&] { return clock.elapsed() > 2000; }));
    tick.stop();
    EXPECT_FALSE(link->IsConnected());
    std::printf("longest gap of the GUI thread's 2 ms timer: %lld ms (%d ticks)\n",
                static_cast<long long>(longestGapMs), writes);
    // A request waits 500 ms for its answer; a GUI thread that waited on it would show it.
    EXPECT_LT(longestGapMs, 250);

    module.Send("mute 0");
    ASSERT_TRUE(PumpUntil([&] { return link->IsConnected(); }));
    ASSERT_TRUE(module.WaitForCoils(card.OutputWord()));
}
