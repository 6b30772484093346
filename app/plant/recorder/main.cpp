// torvane-recorder: stores every station's parts, events and status from the plant broker in
// the plant's PostgreSQL database.
//   torvane-recorder [--settings FILE] [--broker host:port] [--database CONNINFO]
//                    [--client-id ID] [--share-group NAME]
// The settings file defaults to Data/recorder.ini beside the program ([Recorder] keys); the
// database password comes from a password file (passfile= in the connection string, or
// PGPASSFILE), never from the command line. SIGTERM or SIGINT ends it after the batch it is
// writing; what it received and did not store yet stays in its journal.
#include "AppUtil.h"
#include "PlantSettings.h"
#include "Recorder.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
CRecorder* g_pRecorder = nullptr;

int Usage() {
    std::fprintf(stderr, "usage: torvane-recorder [--settings FILE] [--broker host:port] "
                         "[--database CONNINFO] [--client-id ID] [--share-group NAME]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string settingsPath = CAppUtil::GetAppFolder() + "Data/recorder.ini";
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--settings"))
            settingsPath = argv[i + 1];
    SRecorderSettings s;
    std::string problem;
    if (!ReadRecorderSettings(settingsPath, s, problem)) {
        std::fprintf(stderr, "torvane-recorder: %s\n", problem.c_str());
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v)
            return Usage();
        const std::string a = argv[i++];
        if (a == "--settings")
            continue;
        if (a == "--broker") {
            if (!ParseBrokerAddress(v, s.strBrokerHost, s.nBrokerPort)) {
                std::fprintf(stderr, "torvane-recorder: %s is not host:port\n", v);
                return 2;
            }
        } else if (a == "--database")
            s.strDatabase = v;
        else if (a == "--client-id")
            s.strClientId = v;
        else if (a == "--share-group")
            s.strShareGroup = v;
        else
            return Usage();
    }
    if (!FinishRecorderSettings(settingsPath, s, problem)) {
        std::fprintf(stderr, "torvane-recorder: %s\n", problem.c_str());
        return 2;
    }
    CRecorder recorder(s);
    g_pRecorder = &recorder;
    std::signal(SIGTERM, [](int) { g_pRecorder->Stop(); });
    std::signal(SIGINT, [](int) { g_pRecorder->Stop(); });
    std::signal(SIGPIPE, SIG_IGN);
    return recorder.Run();
}
