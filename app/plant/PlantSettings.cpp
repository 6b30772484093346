/*
 * Reads the [Plant] section into an SPlantSettings and checks the values that have a fixed form.
 * The parse functions return false on a bad value and leave their outputs alone, so
 * ReadPlantSettingsFrom keeps its defaults and adds a sentence to the problem text. The station id
 * is repaired instead of refused.
 */
#include "PlantSettings.h"

#include "ProfileFile.h"
#include "SetupFile.h"

#include <unistd.h>

bool ParseBrokerAddress(const std::string& text, std::string& host, int& port) {
    std::string h = text;
    int p = 1883;
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        h = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // Checked before std::stoi, which throws without digits or on overflow. "broker:8883"
        // gives port 8883, "broker" keeps 1883 and "broker:" is refused.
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

bool IsValidStationId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Works on bytes, so a two-byte UTF-8 letter becomes two underscores: "Bänk 1" gives "B__nk_1".
// Different names can end as one id, as "A/1" and "A+1" both give "A_1".
std::string SafeStationId(const std::string& id) {
    std::string out = id.empty() ? std::string("station") : id.substr(0, 64);
    for (char& c : out)
        if (!IsValidStationId(std::string(1, c)))
            c = '_';
    return out;
}

bool ParseQueueMB(const std::string& text, int& mb) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(text);
    if (n < 1 || n > 65536)
        return false;
    mb = n;
    return true;
}

static std::string HostName() {
    // Zero-filled and read one byte short, so a name that was cut off still ends in a null.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return "station";
    return name;
}

SPlantSettings ReadPlantSettings(std::string* problem) {
    return ReadPlantSettingsFrom(SetupFilePath(), problem);
}

SPlantSettings ReadPlantSettingsFrom(const std::string& setup, std::string* problem) {
    const auto ReadSetting = [&](const SettingKey& k) {
        return ReadProfileString(setup, k.section, k.key, k.defaultValue, k.bufferSize);
    };
    SPlantSettings s;
    const std::string broker = ReadSetting({"Plant", "Broker", "", 256});
    std::string said;
    if (!broker.empty() && !ParseBrokerAddress(broker, s.strHost, s.nPort)) {
        s.strHost.clear();
        said += "[Plant] Broker=" + broker + " is not host:port; nothing is published; ";
    }
    s.strStationId = SafeStationId(ReadSetting({"Plant", "StationId", HostName(), 256}));
    s.strUser = ReadSetting({"Plant", "User", "", 256});
    s.strPasswordFile = ReadSetting({"Plant", "PasswordFile", "", 1024});
    s.strCaFile = ReadSetting({"Plant", "CaFile", "", 1024});
    s.strCertFile = ReadSetting({"Plant", "CertFile", "", 1024});
    s.strKeyFile = ReadSetting({"Plant", "KeyFile", "", 1024});
    int mb = 64;
    const std::string queueMb = ReadSetting({"Plant", "QueueMB", "64", 16});
    if (!ParseQueueMB(queueMb, mb))
        said += "[Plant] QueueMB=" + queueMb +
                " is not a whole number of megabytes from 1 to 65536; using 64; ";
    // Widened before the shift, because 65536 << 20 does not fit a 32-bit int; 64 becomes
    // 67108864.
    s.nQueueBytes = static_cast<std::int64_t>(mb) << 20;
    // The queue lies beside the settings file: "Data/setup.ini" gives "Data/plant-queue.db", a
    // bare file name gives "./plant-queue.db".
    const auto slash = setup.rfind('/');
    const std::string data = slash == std::string::npos ? std::string(".") : setup.substr(0, slash);
    s.strQueuePath = data + "/plant-queue.db";
    s.strLegacyQueuePath = data + "/plant-queue.txt";
    // Takes off the "; " that each sentence ends with.
    if (!said.empty())
        said.resize(said.size() - 2);
    if (problem)
        *problem = said;
    return s;
}
