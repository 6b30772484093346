#include "StationEnd.h"

#include "RuntimeDir.h"

#include <QCoreApplication>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

EStationEnd StationEndAction(int waitStatus, bool switching, bool otherStationRuns) {
    if (switching)
        return EStationEnd::kIgnore;
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0)
        return otherStationRuns ? EStationEnd::kEndLauncher : EStationEnd::kKeepWaiting;
    return EStationEnd::kReportAndEnd;
}

std::string LastLogWords(const std::string& logText, pid_t pid) {
    const std::string wanted = std::to_string(pid);
    std::istringstream lines(logText);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        // "2026-12-16 22:13:01.123 4711 Torvane_E.exe: text"
        std::istringstream fields(line);
        std::string date, time, linePid;
        // The pid is compared as a whole field: 4711 does not match 47110. Lines with fewer than
        // three fields are skipped.
        if (!(fields >> date >> time >> linePid) || linePid != wanted)
            continue;
        std::string rest;
        std::getline(fields, rest);
        // If only spaces are left, the search gives npos and erase empties the string.
        rest.erase(0, rest.find_first_not_of(' '));
        // A prefix has no space before its colon. In "Torvane_E.exe: text" the colon is at 13 and
        // the first space at 14, so it is cut; "cannot open: x" has a space at 6, before the colon
        // at 11, and stays whole.
        const std::size_t colon = rest.find(": ");
        if (colon != std::string::npos && rest.find(' ') > colon)
            rest.erase(0, colon + 2); // the program's prefix
        if (!rest.empty())
            last = rest;
    }
    return last;
}

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::string StationLogText(const std::string& appFolder, const std::string& buildName, pid_t pid) {
    std::string program = buildName;
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0)
        program.resize(program.size() - 4);
    const std::string text = ReadAll(appFolder + "Log/" + program + ".log");
    // Testing for text alone would not do: this log may hold only lines of earlier processes.
    if (!LastLogWords(text, pid).empty())
        return text;
    if (const auto runtime = GetRuntimeFolder())
        return ReadAll(*runtime + "log/" + program + ".log");
    return text;
}

QString StationEndMessage(const std::string& buildName, int waitStatus, const std::string& cause) {
    const QString build = QString::fromStdString(buildName);
    QString what;
    if (WIFSIGNALED(waitStatus))
        what = QCoreApplication::translate("CLauncherDlg", "%1 was ended by signal %2.")
                   .arg(build)
                   .arg(WTERMSIG(waitStatus));
    else
        what = QCoreApplication::translate("CLauncherDlg", "%1 ended with exit status %2.")
                   .arg(build)
                   .arg(WEXITSTATUS(waitStatus));
    const QString why = cause.empty()
                            ? QCoreApplication::translate(
                                  "CLauncherDlg", "It left no message in its log (Log/ beside it).")
                            : QString::fromStdString(cause);
    return what + QLatin1Char('\n') + why + QLatin1Char('\n') +
           QCoreApplication::translate("CLauncherDlg", "The launcher ends too.");
}
