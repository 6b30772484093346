/*
 * Turns the [Plant] settings into one SPlantSettings, falling back on defaults. The broker text is
 * split and checked first; if that fails the host stays empty, which switches publishing off while
 * the other fields are still filled. The station name is cleaned because it becomes one level of
 * an MQTT topic.
 */
#include "PlantSettings.h"

#include "SetupFile.h"

#include <unistd.h>

bool ParseBrokerAddress(const std::string& text, std::string& host, int& port) {
    std::string h = text;
    int p = 1883;
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        h = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // Five digits at most keep std::stoi from overflowing; 99999 still parses and is refused
        // by the range check. `host` and `port` are written only on success.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        p = std::stoi(digits);
        if (p < 1 || p > 65535)
            return false;
    }
    if (h.empty())
        return false;
    host = h;
    port = p;
    return true;
}

std::string SafeStationId(const std::string& id) {
    std::string out = id.empty() ? std::string("station") : id;
    // The cast lets UTF-8 bytes from 0x80 up pass; as signed chars they would be negative and
    // count as control characters. "line/3" becomes "line_3".
    for (char& c : out)
        if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return out;
}

static std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return "station";
    return name;
}

SPlantSettings ReadPlantSettings(std::string* problem) {
    SPlantSettings s;
    const std::string broker = ReadSetting({"Plant", "Broker", "", 256});
    if (!broker.empty() && !ParseBrokerAddress(broker, s.strHost, s.nPort)) {
        s.strHost.clear();
        if (problem)
            *problem = "[Plant] Broker=" + broker + " is not host:port; nothing is published";
    }
    s.strStationId = SafeStationId(ReadSetting({"Plant", "StationId", HostName(), 256}));
    s.strUser = ReadSetting({"Plant", "User", "", 256});
    s.strPasswordFile = ReadSetting({"Plant", "PasswordFile", "", 1024});
    s.strCaFile = ReadSetting({"Plant", "CaFile", "", 1024});
    s.strCertFile = ReadSetting({"Plant", "CertFile", "", 1024});
    s.strKeyFile = ReadSetting({"Plant", "KeyFile", "", 1024});
    const int mb = ReadSettingInteger({"Plant", "QueueMB", "64", 16});
    // Widened before the shift: 2048 MB is 2^31 bytes, too many for a 32-bit int. Zero or less
    // gives 64 MB.
    s.nQueueBytes = static_cast<std::int64_t>(mb > 0 ? mb : 64) << 20;
    const std::string setup = SetupFilePath();
    const auto slash = setup.rfind('/');
    s.strQueuePath = (slash == std::string::npos ? std::string(".") : setup.substr(0, slash)) +
                     "/plant-queue.txt";
    return s;
}
