#pragma once
// What the launcher makes of the end of the station it started, and the cause it names. Pure
// functions apart from StationLogText (reads files), so tables test them.
#include <QString>

#include <string>
#include <sys/types.h>

enum class EStationEnd {
    kIgnore,       // a language switch closed it; the switch starts the next build
    kKeepWaiting,  // it was closed (its close box): the launcher waits on, hidden, until closed
    kEndLauncher,  // it was refused because another station already runs: nothing to wait for
    kReportAndEnd, // it failed (exit status not 0, or a signal): say why, then end
};

// `waitStatus` as waitpid gives it; `switching`: a language switch is under way;
// `otherStationRuns`: a station window other than the one that ended can be reached (a good
// end with one is a refused second start).
EStationEnd StationEndAction(int waitStatus, bool switching, bool otherStationRuns);

// The last line that process `pid` wrote to a diagnostic log's text, without the line's time,
// pid and program prefix ("eSkin.sdt: not found — the station does not start"); "" when it
// wrote none.
std::string LastLogWords(const std::string& logText, pid_t pid);

// The text of build `buildName`'s log ("Torvane_E.exe" -> "Log/Torvane_E.log" below
// `appFolder`), or of the runtime folder's "log/" copy when the first holds nothing of `pid`.
std::string StationLogText(const std::string& appFolder, const std::string& buildName, pid_t pid);

// The operator's message: what ended and how, then the cause (or where to look for one).
QString StationEndMessage(const std::string& buildName, int waitStatus, const std::string& cause);
