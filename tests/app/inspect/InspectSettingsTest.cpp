#include "InspectSettings.h"

#include <gtest/gtest.h>

TEST(InspectSettingsTest, TriggerTextsParseOrAreRefused) {
    struct Case {
        const char* text;
        bool ok;
        EInspectTrigger kind;
        int value;
    };
    const Case cases[] = {
        {"lock", true, EInspectTrigger::kLock, 0},
        {" LOCK ", true, EInspectTrigger::kLock, 0},
        {"input:3", true, EInspectTrigger::kInput, 3},
        {"Input: 17", true, EInspectTrigger::kInput, 17},
        {"input:18", false, EInspectTrigger::kLock, 0},
        {"input:", false, EInspectTrigger::kLock, 0},
        {"input:-1", false, EInspectTrigger::kLock, 0},
        {"every:100", true, EInspectTrigger::kEvery, 100},
        {"modbus-input:0", true, EInspectTrigger::kModbusInput, 0},
        {"Modbus-Input: 65535", true, EInspectTrigger::kModbusInput, 65535},
        {"modbus-input:65536", false, EInspectTrigger::kLock, 0},
        {"modbus-input:", false, EInspectTrigger::kLock, 0},
        {"modbus:3", false, EInspectTrigger::kLock, 0},
        {"every:9", false, EInspectTrigger::kLock, 0},
        {"every:1e3", false, EInspectTrigger::kLock, 0},
        {"every:99999999999", false, EInspectTrigger::kLock, 0},
        {"", false, EInspectTrigger::kLock, 0},
        {"sometimes", false, EInspectTrigger::kLock, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseInspectTrigger(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->eKind, c.kind) << c.text;
        EXPECT_EQ(parsed->nValue, c.value) << c.text;
        EXPECT_EQ(ParseInspectTrigger(InspectTriggerText(*parsed))->nValue, c.value) << c.text;
    }
}
