#include "LanguageSwitcher.h"

#include "CloseByTitle.h"
#include "LanguageBuilds.h"
#include "Spawn.h"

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

} // namespace

CLanguageSwitcher::CLanguageSwitcher(std::string appFolder, QObject* parent)
    : QObject(parent), m_strAppFolder(std::move(appFolder)) {}

CLanguageSwitcher::~CLanguageSwitcher() {
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CLanguageSwitcher::Request(long languageCode) {
    m_pending.push_back(languageCode);
    if (!m_worker.joinable())
        StartNext();
}

void CLanguageSwitcher::StartNext() {
    if (m_pending.empty())
        return;
    const long code = m_pending.front();
    m_pending.pop_front();
    const bool bStartsBuild = !SwitchBuildName(code).empty();
    m_worker = std::thread([this, code, bStartsBuild] {
        bool bClosed = false;
        if (SleepUnlessCancelled(std::chrono::milliseconds(100), m_bCancel)) {
            bClosed = CloseWindowsTitled(kStationTitle, kStationCloseLimit, m_bCancel,
                                         EFailedSend::Retry) == CloseResult::AllGone;
            if (bClosed && bStartsBuild)
                bClosed = SleepUnlessCancelled(std::chrono::milliseconds(300), m_bCancel);
        }
        if (m_bCancel)
            return;
        // Dropped unheard if this object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, code, bClosed] { Finish(code, bClosed); }, Qt::QueuedConnection);
    });
}

void CLanguageSwitcher::Finish(long languageCode, bool bClosed) {
    m_worker.join();
    const std::string name = SwitchBuildName(languageCode);
    if (!bClosed) {
        std::fprintf(stderr,
                     "Dorvik: a window titled %s is still open %lld s after its close: "
                     "nothing started\n",
                     kStationTitle, static_cast<long long>(kStationCloseLimit.count() / 1000));
    } else if (name.empty()) {
        std::fprintf(stderr, "Dorvik: language code %ld names no build: nothing started\n",
                     languageCode);
    } else if (LaunchDetached(m_strAppFolder + name) < 0) {
        std::fprintf(stderr, "Dorvik: cannot start %s%s\n", m_strAppFolder.c_str(), name.c_str());
    }
    StartNext();
}
