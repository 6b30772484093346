#pragma once
// [Recorder] settings of torvane-recorder (its own file, Data/recorder.ini beside the program
// unless --settings names another). Command-line options override single keys.
#include <string>

struct SRecorderSettings {
    std::string strBrokerHost = "127.0.0.1";
    int nBrokerPort = 1883;
    std::string strClientId;   // the MQTT session; default torvane-recorder-<host>
    std::string strShareGroup; // set: subscribe through $share/<group>/ to share the stream
    std::string strUser;
    std::string strPasswordFile; // first line is the broker password
    std::string strCaFile;       // TLS to the broker when set
    std::string strCertFile;
    std::string strKeyFile;
    std::string strDatabase;  // libpq connection string
    int nRetentionMonths = 0; // 0: keep everything
    std::string strJournal;   // default recorder-<client id>.journal beside the settings
    int nBatchMs = 50;        // BatchMs: how long a batch gathers before it is written
    // BacklogMessages: received and not yet stored, held in memory and the journal; beyond it
    // the recorder takes no more from the broker, which keeps them in the session.
    int nBacklogMessages = 200000;
};

// Reads `path`; false with `problem` when a value is unusable: a bad Broker, no Database, or
// a password written into the connection string (it belongs in a password file).
bool ReadRecorderSettings(const std::string& path, SRecorderSettings& s, std::string& problem);
// Checks the settings after overrides (same rules as above) and fills the defaults.
bool FinishRecorderSettings(const std::string& settingsPath, SRecorderSettings& s,
                            std::string& problem);

// True when a libpq connection string carries a password (a keyword or a URI's user:secret).
bool ConninfoHoldsPassword(const std::string& conninfo);
