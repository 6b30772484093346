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
    std::string strLegacyQueuePath;        // the text queue of earlier versions, taken over

    bool IsOn() const { return !strHost.empty(); }
};

// Splits "host:port" (port optional, 1..65535). False on an empty host or a bad port.
bool ParseBrokerAddress(const std::string& text, std::string& host, int& port);

// A station id as the dashboard accepts it: 1..64 of A-Z a-z 0-9 . _ -
bool IsValidStationId(const std::string& id);

// The station's id made valid: other characters (among them the topic's '/', '+', '#') become
// '_', the rest is cut to 64; empty becomes "station".
std::string SafeStationId(const std::string& id);

// QueueMB: a whole number of megabytes, 1..65536. False (and `mb` untouched) otherwise.
bool ParseQueueMB(const std::string& text, int& mb);

// Reads [Plant] of Data/setup.ini. A bad Broker value leaves publishing off, a bad QueueMB
// keeps the default; `problem` says each (joined by "; ").
SPlantSettings ReadPlantSettings(std::string* problem = nullptr);
// The same from another settings file (the dashboard's --settings).
SPlantSettings ReadPlantSettingsFrom(const std::string& path, std::string* problem = nullptr);
