#include "LanguageSwitcher.h"

#include "CloseByTitle.h"
#include "Diagnostics.h"
#include "LanguageBuilds.h"
#include "Spawn.h"
#include "WindowTitle.h"

#include <cstdio>

namespace {

// Sleeps in short steps; false when `cancel` was set meanwhile.
bool SleepUnlessCancelled(std::chrono::milliseconds duration, const std::atomic<bool>& cancel) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (cancel)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !cancel;
}

// Polls `done` every 20 ms until it holds, `limit` passes or `cancel` is set.
template <class F>
bool WaitUntil(F done, std::chrono::milliseconds limit, const std::atomic<bool>& cancel) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (cancel || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

enum class ESwitchClose { Closed, StillOpen, StillRunning };

// Worker thread: closes the station; `started` is the station we started last (-1: none).
ESwitchClose CloseStation(pid_t started, const std::atomic<bool>& cancel) {
    if (started > 0) {
        // A station still starting has no window yet: a close now would miss it, and the
        // next build would meet it running.
        WaitUntil(
            [started] { return FindWindowByTitle(kStationTitle) || HasProcessEnded(started); },
            kStationCloseLimit, cancel);
    }
    if (CloseWindowsTitled(kStationTitle, kStationCloseLimit, cancel, EFailedSend::Retry) !=
        CloseResult::AllGone)
        return ESwitchClose::StillOpen;
    // Its window goes before the process does; the next build must not find it running.
    if (started > 0 &&
        !WaitUntil([started] { return HasProcessEnded(started); }, kStationCloseLimit, cancel))
        return ESwitchClose::StillRunning;
    return ESwitchClose::Closed;
}

} // namespace

CLanguageSwitcher::CLanguageSwitcher(std::string appFolder, QObject* parent)
    : QObject(parent), m_strAppFolder(std::move(appFolder)) {}

CLanguageSwitcher::~CLanguageSwitcher() {
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CLanguageSwitcher::Request(long languageCode) {
    if (SwitchBuildName(languageCode).empty()) {
        Report("language code %ld names no build: nothing closed\n", languageCode);
        return;
    }
    if (m_worker.joinable()) {
        m_pending = languageCode;
        return;
    }
    StartSwitch(languageCode);
}

void CLanguageSwitcher::StartSwitch(long languageCode) {
    const pid_t started = m_nStarted;
    m_worker = std::thread([this, languageCode, started] {
        ESwitchClose result = ESwitchClose::StillOpen;
        if (SleepUnlessCancelled(std::chrono::milliseconds(100), m_bCancel)) {
            result = CloseStation(started, m_bCancel);
            if (result == ESwitchClose::Closed &&
                !SleepUnlessCancelled(std::chrono::milliseconds(300), m_bCancel))
                result = ESwitchClose::StillOpen;
        }
        if (m_bCancel)
            return;
        if (result != ESwitchClose::Closed) {
            const long long seconds = kStationCloseLimit.count() / 1000;
            if (result == ESwitchClose::StillOpen)
                Report("a window titled %s is still open %lld s after its close: nothing "
                       "started\n",
                       kStationTitle, seconds);
            else
                Report("the station behind %s still runs %lld s after its close: nothing "
                       "started\n",
                       kStationTitle, seconds);
        }
        const bool bClosed = result == ESwitchClose::Closed;
        // Dropped unheard if this object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, languageCode, bClosed] { Finish(languageCode, bClosed); },
            Qt::QueuedConnection);
    });
}

void CLanguageSwitcher::Finish(long languageCode, bool bClosed) {
    m_worker.join();
    // The latest request wins: the station is closed already, so it is started directly.
    const bool bReplaced = m_pending.has_value();
    if (m_pending) {
        languageCode = *m_pending;
        m_pending.reset();
    }
    if (!bClosed) {
        // The failure itself was said by the worker; a later request would meet the same station.
        if (bReplaced)
            Report("the switch to language code %ld is dropped as well\n", languageCode);
        return;
    }
    const std::string name = SwitchBuildName(languageCode);
    m_nStarted = LaunchChild(m_strAppFolder + name);
    m_strStartedBuild = name;
    if (m_nStarted < 0)
        Report("cannot start %s%s\n", m_strAppFolder.c_str(), name.c_str());
}
