#pragma once
// Restarting the station in another language: wait 100 ms, let a station we started come up
// (its window appears, or it ends), close every station window and wait until all are gone and
// the station we started has ended (each at most kStationCloseLimit), wait 300 ms, start the
// requested build from the application folder. A station still open or running when the time
// is up is reported and nothing is started.
//
// A code that names no build is refused at once: nothing is closed, it is said on stderr.
// Switches run one at a time. Requests that come during a switch do not queue up: the latest
// replaces any earlier one, and once the station is closed the switch starts the build of the
// latest request. So a burst of requests ends with the last one's build, and a station is only
// ever started after the one before it has ended.
//
// Lives on the GUI thread. The waiting runs on one worker thread, so the launcher keeps
// answering its own window meanwhile. The build is started on the GUI thread.
#include <QObject>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>

inline constexpr const char* kStationTitle = "zizudoreV2.00";
inline constexpr std::chrono::milliseconds kStationCloseLimit{10000};

class CLanguageSwitcher : public QObject {
    Q_OBJECT
public:
    // `appFolder` ends in "/".
    explicit CLanguageSwitcher(std::string appFolder, QObject* parent = nullptr);
    // Abandons a running switch (nothing is started); may wait for one send of at most 2 s.
    ~CLanguageSwitcher() override;

    void Request(long languageCode);
    bool IsBusy() const { return m_worker.joinable(); }
    // The station the launcher started by other means (at its own start), so that a switch
    // waits for it as for one it started itself.
    void NoteStarted(pid_t station, std::string buildName) {
        m_nStarted = station;
        m_strStartedBuild = std::move(buildName);
    }
    // The last station started (-1: none) and its build's file name. Stations are started as
    // the launcher's children (LaunchChild): the launcher reaps them.
    pid_t Started() const { return m_nStarted; }
    const std::string& StartedBuild() const { return m_strStartedBuild; }

private:
    void StartSwitch(long languageCode);
    void Finish(long languageCode, bool bClosed);

    std::string m_strAppFolder;
    std::optional<long> m_pending; // the latest request made during the running switch
    pid_t m_nStarted = -1;         // the last station started, -1: none
    std::string m_strStartedBuild; // its build's file name
    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
};
