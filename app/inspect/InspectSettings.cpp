/*
 * Turns the texts of the [Inspect] section into typed settings and a trigger back into its text.
 * ReadInspectSettings fetches each value and passes it through a parser that returns nothing for
 * text it does not accept; the caller then reports the text and keeps a default, so one bad value
 * does not affect the others. The parsers themselves neither read settings nor report.
 */
#include "InspectSettings.h"

#include "Diagnostics.h"
#include "SetupFile.h"
#include "SetupKeys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

const SettingKey kEnabled{"Inspect", "Enabled", "0", 10};
const SettingKey kTrigger{"Inspect", "Trigger", "lock"};
const SettingKey kTimeoutMs{"Inspect", "TimeoutMs", "500", 20};
const SettingKey kPulseMs{"Inspect", "PulseMs", "100", 20};
const SettingKey kLogParts{"Inspect", "LogParts", "0", 10};

// Digits only, so a sign, a blank or an empty text gives nothing. The limit of nine digits keeps
// the largest value, 999999999, within a 32-bit int, so atoi cannot overflow.
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::atoi(text.c_str());
}

int MillisecondsOr(const SettingKey& key, int fallback) {
    const std::string text = ReadSetting(key);
    const std::optional<int> value = WholeNumber(text);
    if (value && *value >= 1 && *value <= 60000)
        return *value;
    Report("[Inspect] %s=\"%s\" is not 1..60000 ms; %d is used\n", key.key.c_str(), text.c_str(),
           fallback);
    return fallback;
}

// A flag of [Inspect]; what does not parse is said and takes the default.
bool FlagOr(const SettingKey& key, bool fallback) {
    const std::string text = ReadSetting(key);
    // The condition asks whether the text parsed, not whether the flag is set: "no" enters the
    // branch and returns false, whatever the fallback is.
    if (const std::optional<bool> value = ParseInspectFlag(text))
        return *value;
    Report("[Inspect] %s=\"%s\" is not yes/no, true/false, on/off or 1/0; %s is used\n",
           key.key.c_str(), text.c_str(), fallback ? "yes" : "no");
    return fallback;
}

} // namespace

std::optional<bool> ParseInspectFlag(const std::string& text) {
    std::string t;
    for (unsigned char c : text)
        if (!std::isspace(c))
            t += static_cast<char>(std::tolower(c));
    if (t == "1" || t == "yes" || t == "true" || t == "on")
        return true;
    if (t == "0" || t == "no" || t == "false" || t == "off")
        return false;
    return std::nullopt;
}

std::optional<STriggerSetting> ParseInspectTrigger(const std::string& text) {
    std::string t;
    for (unsigned char c : text)
        if (!std::isspace(c))
            t += static_cast<char>(std::tolower(c));
    if (t == "lock")
        return STriggerSetting{EInspectTrigger::kLock, 0};
    if (t == "plc")
        return STriggerSetting{EInspectTrigger::kPlc, 0};
    // The first colon splits kind from number: "Input : 3" has become "input:3" and gives pin 3,
    // while "input:3:4" fails because "3:4" is not all digits.
    const auto colon = t.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string kind = t.substr(0, colon);
    const std::optional<int> value = WholeNumber(t.substr(colon + 1));
    if (!value)
        return std::nullopt;
    // WholeNumber lets no negative value through, so the pin and the discrete input need only an
    // upper bound.
    if (kind == "input" && *value <= 17)
        return STriggerSetting{EInspectTrigger::kInput, *value};
    if (kind == "modbus-input" && *value <= 65535)
        return STriggerSetting{EInspectTrigger::kModbusInput, *value};
    if (kind == "every" && *value >= 10)
        return STriggerSetting{EInspectTrigger::kEvery, *value};
    return std::nullopt;
}

// Writes the form ParseInspectTrigger accepts, so {kEvery, 100} becomes "every:100" and parses
// back to the same setting. A new kind needs a case here and a branch there, or it is written as
// "lock".
std::string InspectTriggerText(const STriggerSetting& trigger) {
    switch (trigger.eKind) {
    case EInspectTrigger::kInput:
        return "input:" + std::to_string(trigger.nValue);
    case EInspectTrigger::kEvery:
        return "every:" + std::to_string(trigger.nValue);
    case EInspectTrigger::kModbusInput:
        return "modbus-input:" + std::to_string(trigger.nValue);
    case EInspectTrigger::kPlc:
        return "plc";
    case EInspectTrigger::kLock:
        break;
    }
    return "lock";
}

SInspectSettings ReadInspectSettings() {
    SInspectSettings settings;
    settings.bEnabled = FlagOr(kEnabled, false);
    const std::string trigger = ReadSetting(kTrigger);
    // On failure settings.trigger is left untouched and keeps the kLock its struct starts with.
    if (auto parsed = ParseInspectTrigger(trigger))
        settings.trigger = *parsed;
    else
        Report("[Inspect] Trigger=\"%s\" is not lock, input:N, every:MS, modbus-input:N or plc; "
               "lock is used\n",
               trigger.c_str());
    settings.nTimeoutMs = MillisecondsOr(kTimeoutMs, 500);
    settings.nPulseMs = MillisecondsOr(kPulseMs, 100);
    settings.bLogParts = FlagOr(kLogParts, false);
    return settings;
}
