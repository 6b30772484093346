#pragma once
// Restarting the station in another language: wait 100 ms, close every station window and wait
// until all are gone (at most kStationCloseLimit), wait 300 ms, start the requested build from
// the application folder. A code that names no build closes the station and starts nothing;
// a station still open when the time is up is reported and nothing is started.
//
// Lives on the GUI thread. The waiting runs on one worker thread, so the launcher keeps
// answering its own window meanwhile; requests that come during a switch run after it, in
// order. The build is started on the GUI thread.
#include <QObject>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>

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

private:
    void StartNext();
    void Finish(long languageCode, bool bClosed);

    std::string m_strAppFolder;
    std::deque<long> m_pending;
    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
};
