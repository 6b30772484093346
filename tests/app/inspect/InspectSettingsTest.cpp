/*
 * Checks how the inspection settings are read from text: the trigger, the flags, and the setup
 * file as a whole. The two parsers return an optional, empty for text they refuse, and take upper
 * and lower case and outer spaces alike. The last test runs ReadInspectSettings on a file in a
 * temporary application folder and looks in the log for what was not understood.
 */
#include "InspectSettings.h"

#include "AppUtil.h"
#include "DiagnosticLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>

TEST(InspectSettingsTest, TriggerTextsParseOrAreRefused) {
    struct Case {
        const char* text;
        bool ok;
        EInspectTrigger kind;
        int value;
    };
    // The ranges are tried at their edges: input 17 passes and 18 does not, Modbus inputs run from
    // 0 to 65535. Numbers must be plain digits that fit, so "1e3" and "99999999999" are refused.
    // In refused rows the kind and value are fillers and are not compared.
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
        {" PLC ", true, EInspectTrigger::kPlc, 0},
        {"plc:1", false, EInspectTrigger::kLock, 0},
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
        // The text written for a trigger must parse back to the same value, whatever spelling it
        // was read from.
        EXPECT_EQ(ParseInspectTrigger(InspectTriggerText(*parsed))->nValue, c.value) << c.text;
    }
}

TEST(InspectSettingsTest, FlagsTakeTheUsualSpellings) {
    // nullopt keeps a text that is not understood apart from a plain "off".
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"1", true},
        {"yes", true},
        {" Yes ", true},
        {"TRUE", true},
        {"on", true},
        {"0", false},
        {"no", false},
        {"False", false},
        {"off", false},
        {"", std::nullopt},
        {"2", std::nullopt},
        {"yess", std::nullopt},
        {"enabled", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseInspectFlag(text), expected) << '"' << text << '"';
}

// A flag the station does not understand is said, on stderr and in the program's log file,
// and inspection stays off; "yes" turns it on.
TEST(InspectSettingsTest, AFlagNotUnderstoodIsSaidInTheLogFile) {
    CTempFolder folder;
    // ReadInspectSettings gets no path; it finds Data/setup.ini through this folder, so the
    // override must come first.
    CAppUtil::OverrideAppFolder(folder.Path());
    const std::optional<std::string> log = OpenDiagnosticLog();
    ASSERT_TRUE(log);
    WriteFileText(folder / "Data/setup.ini", "[Inspect]\nEnabled=yes\nLogParts=maybe\n");
    const SInspectSettings settings = ReadInspectSettings();
    // Closed before the file is read, so that no message is still held in a buffer.
    CloseDiagnosticLog();
    CAppUtil::OverrideAppFolder(std::string());
    EXPECT_TRUE(settings.bEnabled);
    EXPECT_FALSE(settings.bLogParts);
    const std::string text = ReadFileText(*log);
    EXPECT_NE(text.find("[Inspect] LogParts=\"maybe\" is not"), std::string::npos) << text;
    // A flag that was understood must not be mentioned.
    EXPECT_EQ(text.find("Enabled"), std::string::npos) << text;
}
