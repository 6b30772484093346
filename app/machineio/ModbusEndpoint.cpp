/*
 * Parses a remote module's address and the numeric [Modbus] settings, both through NumberIn, which
 * accepts plain decimal digits within a range. The two differ on bad text: an address is refused
 * as a whole, while a setting is reported and replaced by its default. Text() writes port and unit
 * out in full, so one endpoint has one key however its unit was given.
 */
#include "ModbusEndpoint.h"

#include "Diagnostics.h"
#include "SetupFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::optional<int> NumberIn(const std::string& text, int low, int high) {
    // At most six digits keep atoi within int; a sign, a blank or a point fails the digit test.
    // "70000" passes here and is left to the range check.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int value = std::atoi(text.c_str());
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

int SettingIn(const char* key, int fallback, int low, int high) {
    const SettingKey setting{"Modbus", key, std::to_string(fallback), 20};
    const std::string text = ReadSetting(setting);
    if (const std::optional<int> value = NumberIn(text, low, high))
        return *value;
    Report("[Modbus] %s=\"%s\" is not %d..%d; %d is used\n", key, text.c_str(), low, high,
           fallback);
    return fallback;
}

} // namespace

std::string SModbusEndpoint::Text() const {
    return strHost + ":" + std::to_string(nPort) + ":" + std::to_string(nUnit);
}

std::optional<SModbusEndpoint> ParseModbusEndpoint(const std::string& text) {
    const auto first = text.find(':');
    if (first == std::string::npos || first == 0)
        return std::nullopt;
    SModbusEndpoint endpoint;
    endpoint.strHost = text.substr(0, first);
    if (!std::all_of(endpoint.strHost.begin(), endpoint.strHost.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == '-' || c == '_';
        }))
        return std::nullopt;
    const std::string rest = text.substr(first + 1);
    const auto second = rest.find(':');
    // Without a second colon the length is npos, which takes the whole rest as the port.
    const std::optional<int> port = NumberIn(rest.substr(0, second), 1, 65535);
    if (!port)
        return std::nullopt;
    endpoint.nPort = *port;
    if (second != std::string::npos) {
        // Everything after the second colon must be digits, so "io1:502:" and "io1:502:1:2" both
        // give nothing.
        const std::optional<int> unit = NumberIn(rest.substr(second + 1), 0, 247);
        if (!unit)
            return std::nullopt;
        endpoint.nUnit = *unit;
    }
    return endpoint;
}

SModbusSettings ReadModbusSettings() {
    SModbusSettings settings;
    settings.nCoilStart = SettingIn("CoilStart", settings.nCoilStart, 0, 65535);
    // The upper limit matches the 16-element bit buffers in CModbusLink::Run.
    settings.nCoilCount = SettingIn("CoilCount", settings.nCoilCount, 1, 16);
    settings.nPollMs = SettingIn("PollMs", settings.nPollMs, 1, 1000);
    settings.nRetryMs = SettingIn("RetryMs", settings.nRetryMs, 50, 60000);
    return settings;
}
