#include "RecorderSettings.h"

#include "PlantSettings.h"
#include "ProfileFile.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {
std::string Read(const std::string& path, const char* key, const std::string& fallback = "") {
    return ReadProfileString(path, "Recorder", key, fallback, 4096);
}

// libpq takes "password=" as a keyword of the string or a query parameter of a URI.
} // namespace

bool ConninfoHoldsPassword(const std::string& text) {
    std::string conninfo = text;
    std::transform(conninfo.begin(), conninfo.end(), conninfo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto at = conninfo.find("password"); at != std::string::npos;
         at = conninfo.find("password", at + 1)) {
        auto next = conninfo.find_first_not_of(' ', at + 8);
        if (next != std::string::npos && conninfo[next] == '=')
            return true;
    }
    // postgresql://user:secret@host/...
    const auto scheme = conninfo.find("://");
    if (scheme == std::string::npos)
        return false;
    const auto at = conninfo.find('@', scheme);
    const auto colon = conninfo.find(':', scheme + 3);
    return at != std::string::npos && colon != std::string::npos && colon < at;
}

bool ReadRecorderSettings(const std::string& path, SRecorderSettings& s, std::string& problem) {
    const std::string broker = Read(path, "Broker");
    if (!broker.empty() && !ParseBrokerAddress(broker, s.strBrokerHost, s.nBrokerPort)) {
        problem = "[Recorder] Broker=" + broker + " is not host:port";
        return false;
    }
    s.strClientId = Read(path, "ClientId", s.strClientId);
    s.strShareGroup = Read(path, "ShareGroup", s.strShareGroup);
    s.strUser = Read(path, "User", s.strUser);
    s.strPasswordFile = Read(path, "PasswordFile", s.strPasswordFile);
    s.strCaFile = Read(path, "CaFile", s.strCaFile);
    s.strCertFile = Read(path, "CertFile", s.strCertFile);
    s.strKeyFile = Read(path, "KeyFile", s.strKeyFile);
    s.strDatabase = Read(path, "Database", s.strDatabase);
    s.strJournal = Read(path, "Journal", s.strJournal);
    s.nRetentionMonths = std::atoi(Read(path, "RetentionMonths", "0").c_str());
    s.nBatchMs = std::atoi(Read(path, "BatchMs", std::to_string(s.nBatchMs)).c_str());
    s.nBacklogMessages =
        std::atoi(Read(path, "BacklogMessages", std::to_string(s.nBacklogMessages)).c_str());
    return true;
}

bool FinishRecorderSettings(const std::string& settingsPath, SRecorderSettings& s,
                            std::string& problem) {
    if (s.strDatabase.empty()) {
        problem = "no database: set [Recorder] Database= (a libpq connection string)";
        return false;
    }
    if (ConninfoHoldsPassword(s.strDatabase)) {
        problem = "the database connection string holds a password; put it in a password file "
                  "(passfile= or PGPASSFILE) instead";
        return false;
    }
    if (s.strClientId.empty()) {
        char host[256] = {};
        gethostname(host, sizeof(host) - 1);
        s.strClientId = std::string("torvane-recorder-") + host;
    }
    for (char& c : s.strClientId)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    for (char& c : s.strShareGroup)
        if (c == '/' || c == '+' || c == '#')
            c = '_';
    if (s.strJournal.empty()) {
        const auto slash = settingsPath.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string(".") : settingsPath.substr(0, slash);
        s.strJournal = folder + "/recorder-" + s.strClientId + ".journal";
    }
    if (s.nRetentionMonths < 0)
        s.nRetentionMonths = 0;
    s.nBatchMs = std::clamp(s.nBatchMs, 1, 10000);
    s.nBacklogMessages = std::max(s.nBacklogMessages, 10);
    return true;
}
