// A stand-in for the station, for the launcher's tests: listens as "zizudoreV2.00", appends
// "start <name> <pid>" to "events.log" beside itself, and on the close message appends
// "close <pid>" and quits. A file "linger" beside it makes it answer the close and stay;
// a file "hang" makes it never answer (it blocks in the handler until killed).
// A file "slow" makes it behave like the real station's start and end: it appends
// "launch <name> <pid>" at once, takes the single-instance lock "station.lock" beside itself
// (held, it appends "refused <pid>" and stays, as the station's "already running" box does),
// listens only 400 ms later, and ends 300 ms after its window has gone.
// A file "fail" makes it fail as a station does at its start: it writes a line to its
// diagnostic log (Log/<name>.log) and a later one, the cause, then ends with status 1; a file
// "done" makes it end at once with status 0, as a refused second start does.
#include "DiagnosticLog.h"
#include "Diagnostics.h"
#include "WindowEndpoint.h"
#include "WindowMessage.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

void AppendEvent(const std::string& folder, const std::string& line) {
    std::ofstream(folder + "events.log", std::ios::app) << line << std::endl;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string folder = self.parent_path().string() + "/";
    const std::string pid = std::to_string(getpid());
    const bool bLinger = std::filesystem::exists(folder + "linger");
    const bool bHang = std::filesystem::exists(folder + "hang");
    const bool bSlow = std::filesystem::exists(folder + "slow");
    if (std::filesystem::exists(folder + "fail")) {
        AppendEvent(folder, "launch " + self.filename().string() + " " + pid);
        OpenDiagnosticLog();
        Report("starting\n");
        Report("eSkin.sdt: not found — the station does not start\n");
        return 1;
    }
    if (std::filesystem::exists(folder + "done")) {
        AppendEvent(folder, "launch " + self.filename().string() + " " + pid);
        return 0;
    }
    if (bSlow) {
        AppendEvent(folder, "launch " + self.filename().string() + " " + pid);
        const int lock =
            open((folder + "station.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            AppendEvent(folder, "refused " + pid);
            for (;;)
                pause();
        }
        usleep(400 * 1000);
    }

    CWindowEndpoint endpoint;
    QObject::connect(&endpoint, &CWindowEndpoint::messageReceived,
                     [&](unsigned message, long, long) {
                         if (message != kWmClose)
                             return;
                         AppendEvent(folder, "close " + pid);
                         if (bHang) {
                             for (;;)
                                 pause();
                         }
                         if (!bLinger) {
                             endpoint.Close();
                             if (bSlow)
                                 usleep(300 * 1000);
                             QCoreApplication::exit(0);
                         }
                     });
    if (!endpoint.Listen("zizudoreV2.00"))
        return 1;
    AppendEvent(folder, "start " + self.filename().string() + " " + pid);
    return application.exec();
}
