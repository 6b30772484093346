// The station's PLC server end to end: a libmodbus client plays the PLC against a station's
// inspection (scripted engine) on 127.0.0.1 at a free port.
#include "PlcStationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

float FloatHighWordFirst(std::uint16_t high, std::uint16_t low) {
    const std::uint32_t bits = (std::uint32_t(high) << 16) | low;
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Waits for the result of the trigger given after sequence `before`.
bool WaitForVerdict(CPlcTestClient& plc, std::uint16_t before) {
    return plc.WaitFor([before](const CPlcTestClient& c) {
        return c.Status(plc::kInputResultValid) && c.Reg(plc::kRegSequence) != before;
    });
}

} // namespace

TEST(PlcStation, TriggerCoilGivesResultValidWithNewSequenceTheOutputBitsAndTheValues) {
    CPlcStationFixture station;
    // OK; then head fine, length under head too large (CCD3 NG); then head too small.
    station.Script({{6.05, 10.0}, {6.05, 11.5}, {5.5, 10.0}});
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }));
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 0);
    EXPECT_EQ(plc.Reg(plc::kRegProduct), 1);

    struct SCase {
        bool bOk;
        std::uint16_t nWord; // the output card's lines: 1#CCD OK = 0, 1#CCD NG = 1 ... 测量NG = 7
        std::uint16_t nFailed; // bit n-1: item n
        float fHead, fLength;  // items 1 and 11
    };
    const SCase cases[] = {
        {true, 0x0011, 0x0000, 6.05f, 10.0f},  // CCD1 OK, CCD3 OK
        {false, 0x00A1, 0x0400, 6.05f, 11.5f}, // CCD1 OK, CCD3 NG, 测量NG; item 11
        {false, 0x0092, 0x0001, 5.5f, 10.0f},  // CCD1 NG, CCD3 OK, 测量NG; item 1
    };
    std::uint16_t sequence = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(sequence);
        ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
        ASSERT_TRUE(WaitForVerdict(plc, sequence));
        EXPECT_EQ(plc.Reg(plc::kRegSequence), sequence + 1);
        EXPECT_EQ(plc.Reg(plc::kRegSequenceEnd), sequence + 1);
        sequence = plc.Reg(plc::kRegSequence);
        EXPECT_EQ(plc.Status(plc::kInputPartOk), c.bOk);
        EXPECT_EQ(plc.Status(plc::kInputPartNg), !c.bOk);
        EXPECT_FALSE(plc.Status(plc::kInputBusy));
        EXPECT_EQ(plc.Reg(plc::kRegVerdictWord), c.nWord);
        EXPECT_EQ(plc.Reg(plc::kRegFailedItems), c.nFailed);
        EXPECT_EQ(plc.Reg(plc::kRegCheckedItems), 0x0401);
        EXPECT_EQ(plc.Reg(plc::kRegError), 0);
        EXPECT_EQ(plc.Reg(plc::kRegInspectTime), 45); // 4.5 ms in 0.1 ms
        // Item n at 20 + 2 (n - 1), high word first; an item not checked is NaN.
        EXPECT_FLOAT_EQ(
            FloatHighWordFirst(plc.Reg(plc::kRegItemValues), plc.Reg(plc::kRegItemValues + 1)),
            c.fHead);
        EXPECT_FLOAT_EQ(FloatHighWordFirst(plc.Reg(plc::kRegItemValues + 20),
                                           plc.Reg(plc::kRegItemValues + 21)),
                        c.fLength);
        EXPECT_TRUE(std::isnan(FloatHighWordFirst(plc.Reg(plc::kRegItemValues + 2),
                                                  plc.Reg(plc::kRegItemValues + 3))));
        if (c.fLength == 11.5f) { // the word order itself: 11.5 is 0x41380000
            EXPECT_EQ(plc.Reg(plc::kRegItemValues + 20), 0x4138);
            EXPECT_EQ(plc.Reg(plc::kRegItemValues + 21), 0x0000);
        }
        // The discrete inputs say the same as the status word and the verdict word.
        std::uint8_t bits[plc::kDiscreteInputs] = {};
        ASSERT_EQ(modbus_read_input_bits(plc.Context(), 0, plc::kDiscreteInputs, bits),
                  plc::kDiscreteInputs);
        for (int b = 0; b < 8; ++b) {
            EXPECT_EQ(bits[b], plc.Status(b)) << "status bit " << b;
            EXPECT_EQ(bits[plc::kInputVerdictLines + b], (c.nWord >> b) & 1u) << "line " << b;
        }
    }
    EXPECT_EQ(plc.Count(plc::kRegParts), 3u);
    EXPECT_EQ(plc.Count(plc::kRegOk), 1u);
    EXPECT_EQ(plc.Count(plc::kRegNg), 2u);

    // Reset statistics from the PLC: asked upwards; the owner's reset zeroes the counts.
    int resets = 0;
    QObject::connect(station.m_pPlc.get(), &CPlcStation::StatisticsResetRequested, [&] {
        ++resets;
        station.m_pPlc->OnStatisticsReset();
    });
    ASSERT_TRUE(plc.Pulse(plc::kCoilResetStats));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Count(plc::kRegParts) == 0; }));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 3); // the sequence is no count: it goes on

    // The cameras' states: CCD1 the head camera, CCD2 and CCD3 the side camera.
    station.m_pPlc->OnCameraChanged(0, "live");
    station.m_pPlc->OnCameraChanged(1, "no_signal");
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) {
        return c.Reg(plc::kRegCameraState + 1) == static_cast<int>(EPlcCamera::kNoSignal);
    }));
    EXPECT_EQ(plc.Reg(plc::kRegCameraState), static_cast<int>(EPlcCamera::kLive));
    EXPECT_EQ(plc.Reg(plc::kRegCameraState + 2), static_cast<int>(EPlcCamera::kNoSignal));
}

TEST(PlcStation, LockAndClearCoilsAskForTheTargets) {
    CPlcStationFixture station;
    std::vector<bool> asked;
    QObject::connect(station.m_pPlc.get(), &CPlcStation::TargetsRequested,
                     [&](bool lock) { asked.push_back(lock); });
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));
    ASSERT_TRUE(plc.Pulse(plc::kCoilLockTargets));
    ASSERT_TRUE(plc.Coil(plc::kCoilClearTargets, true));
    ASSERT_TRUE(plc.Coil(plc::kCoilClearTargets, true)); // held: no second edge
    ASSERT_TRUE(plc.WaitFor([&](const CPlcTestClient&) { return asked.size() >= 2; }));
    WaitWithPump(20);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST(PlcStation, BackToBackTriggersGiveOneVerdictEachTakenAndCountTheOverlap) {
    CPlcStationFixture station;
    station.m_script.bHold = true; // the first part stays in the engine
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }));
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
    // Busy from the edge on: never an old result shown as valid.
    ASSERT_TRUE(plc.Read());
    EXPECT_TRUE(plc.Status(plc::kInputBusy));
    EXPECT_FALSE(plc.Status(plc::kInputResultValid));
    EXPECT_FALSE(plc.Status(plc::kInputReady));
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger)); // while the part is judged
    ASSERT_TRUE(
        plc.WaitFor([](const CPlcTestClient& c) { return c.Reg(plc::kRegOverlapped) == 1; }));
    EXPECT_EQ(plc.Reg(plc::kRegError), static_cast<int>(EPlcError::kTriggerOverlap));
    EXPECT_TRUE(plc.Status(plc::kInputBusy));
    EXPECT_FALSE(plc.Status(plc::kInputResultValid));
    EXPECT_EQ(station.m_pInspection->Runner().OverlappedTriggers(), 1);

    station.m_script.bHold = false;
    station.m_script.release.set_value();
    ASSERT_TRUE(WaitForVerdict(plc, 0));
    WaitWithPump(50);
    ASSERT_TRUE(plc.Read());
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 1); // one part judged, the second trigger refused
    EXPECT_EQ(plc.Count(plc::kRegParts), 1u);
    EXPECT_TRUE(plc.Status(plc::kInputReady));
    EXPECT_EQ(plc.Reg(plc::kRegOverlapped), 1);
}

TEST(PlcStation, ATriggerWhileInspectionIsOffIsAnsweredNotLeftBusy) {
    CPlcStationFixture station;
    station.m_pPlc->SetInspection(nullptr); // the Setup menu's "Inspection" off
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) {
        return c.Reg(plc::kRegError) == static_cast<int>(EPlcError::kInspectionOff);
    }));
    EXPECT_FALSE(plc.Status(plc::kInputBusy));
    EXPECT_FALSE(plc.Status(plc::kInputReady));
    EXPECT_FALSE(plc.Status(plc::kInputInspecting));
    EXPECT_TRUE(plc.Status(plc::kInputError));
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 0);
}

TEST(PlcStation, ATimedOutPartIsAVerdictButNotReadyUntilTheEngineIsFree) {
    CPlcStationFixture station({}, 50);
    station.m_script.bHold = true;
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
    ASSERT_TRUE(WaitForVerdict(plc, 0));
    EXPECT_EQ(plc.Reg(plc::kRegError), static_cast<int>(EPlcError::kTimedOut));
    EXPECT_TRUE(plc.Status(plc::kInputPartNg));
    WaitWithPump(50);
    ASSERT_TRUE(plc.Read());
    EXPECT_FALSE(plc.Status(plc::kInputReady)); // a trigger now would be refused
    EXPECT_TRUE(plc.Status(plc::kInputBusy));
    station.m_script.bHold = false;
    station.m_script.release.set_value();
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }));
    EXPECT_TRUE(plc.Status(plc::kInputResultValid)); // the time-out's verdict stays readable
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 1);
}

TEST(PlcStation, ProductSelectLoadsTheProductsLimitsAfterThePartBeingJudged) {
    CPlcStationFixture station;
    std::vector<QString> loaded;
    QObject::connect(station.m_pPlc.get(), &CPlcStation::ProductLoaded,
                     [&](const QString& name) { loaded.push_back(name); });
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(station.Port()));

    // Straight away while nothing is judged.
    ASSERT_TRUE(plc.Register(plc::kHoldProductSelect, 2));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Reg(plc::kRegProduct) == 2; }));
    EXPECT_EQ(station.m_product.m_strName, "700100_002");
    EXPECT_DOUBLE_EQ(station.m_product.Item(ItemId::HeadD).MinValue, 7.0);
    EXPECT_DOUBLE_EQ(station.m_product.Item(ItemId::HeadXiaLen).MaxValue, 14.0);
    EXPECT_EQ(loaded, (std::vector<QString>{"700100_002"}));
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
    ASSERT_TRUE(WaitForVerdict(plc, 0));
    EXPECT_EQ(station.HeadMinSeen(), (std::vector<double>{7.0})); // judged on the new limits

    // While a part is judged: it waits for the verdict, and that part keeps the old limits.
    station.m_script.bHold = true;
    ASSERT_TRUE(plc.Pulse(plc::kCoilTrigger));
    ASSERT_TRUE(plc.Register(plc::kHoldProductSelect, 1));
    ASSERT_TRUE(
        plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputProductPending); }));
    EXPECT_EQ(station.m_product.m_strName, "700100_002");
    EXPECT_FALSE(plc.Status(plc::kInputReady));
    station.m_script.bHold = false;
    station.m_script.release.set_value();
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) {
        return c.Reg(plc::kRegProduct) == 1 && !c.Status(plc::kInputProductPending);
    }));
    EXPECT_EQ(plc.Reg(plc::kRegSequence), 2);
    EXPECT_EQ(station.m_product.m_strName, "616405_001");
    EXPECT_DOUBLE_EQ(station.m_product.Item(ItemId::HeadD).MinValue, 5.98);
    EXPECT_EQ(station.HeadMinSeen(), (std::vector<double>{7.0, 7.0}));
    // The next start loads it too.
    EXPECT_NE(ReadFileText(station.m_app / "Data/setup.ini").find("Name=616405_001"),
              std::string::npos);

    // A number not in the table: said, nothing changes.
    ASSERT_TRUE(plc.Register(plc::kHoldProductSelect, 9));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) {
        return c.Reg(plc::kRegError) == static_cast<int>(EPlcError::kUnknownProduct);
    }));
    EXPECT_EQ(plc.Reg(plc::kRegProduct), 1);
    EXPECT_EQ(station.m_product.m_strName, "616405_001");
    EXPECT_EQ(loaded.size(), 2u);
}

TEST(PlcStation, OnlyClientsOfAllowFromAreServed) {
    struct SCase {
        std::vector<std::string> allowFrom;
        bool bServed;
    };
    const SCase cases[] = {
        {{}, true},                        // default: any
        {{"10.9.8.7", "127.0.0.1"}, true}, // listed
        {{"10.9.8.7"}, false},             // not listed: refused
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.allowFrom.size());
        SPlcSettings settings;
        settings.allowFrom = c.allowFrom;
        CPlcStationFixture station(settings);
        CPlcTestClient plc;
        plc.Connect(station.Port()); // the kernel completes the connection; the server decides
        EXPECT_EQ(plc.Read(), c.bServed);
        EXPECT_EQ(station.m_pPlc->Server().Refused(), c.bServed ? 0u : 1u);
        EXPECT_EQ(station.m_pPlc->Server().Clients(), c.bServed ? 1 : 0);
    }
}
