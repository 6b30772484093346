#pragma once
// The station's [Plant] settings: where its messages go and how it names itself there. Unset
// Broker = the station publishes nothing.
#include <cstdint>
#include <string>

struct SPlantSettings {
    std::string strHost; // empty: publishing is off
    int nPort = 1883;
    std::string strStationId; // topic level below "torvane/"; default the host name
    std::string strUser;
    std::string strPasswordFile; // first line is the password
    std::string strCaFile;       // TLS is on when set
    std::string strCertFile;
    std::string strKeyFile;
    std::int64_t nQueueBytes = 64ll << 20; // QueueMB
    std::string strQueuePath;              // the on-disk queue of unsent messages

    bool IsOn() const { return !strHost.empty(); }
};

// Splits "host:port" (port optional, 1..65535). False on an empty host or a bad port.
bool ParseBrokerAddress(const std::string& text, std::string& host, int& port);

// A topic level must not be empty nor hold '/', '+', '#'; such characters become '_'.
std::string SafeStationId(const std::string& id);

// Reads [Plant] of Data/setup.ini. A bad Broker value leaves publishing off and says why in
// `problem`.
SPlantSettings ReadPlantSettings(std::string* problem = nullptr);
