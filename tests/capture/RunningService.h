#pragma once
// The capture service run in the test's process: RunCaptureService on a thread of its own,
// watched through the status section as the station watches it, ended with the scope.
#include "CaptureService.h"
#include "CaptureStatus.h"

#include "../support/ChildProcess.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

// A stream whose text the test reads back; written by the service's threads.
class CCapturedStream {
public:
    CCapturedStream() : m_pFile(std::tmpfile()) {}
    ~CCapturedStream() { std::fclose(m_pFile); }
    std::FILE* File() const { return m_pFile; }
    std::string Text() const {
        std::fflush(m_pFile);
        const long end = std::ftell(m_pFile);
        std::string text(static_cast<std::size_t>(end), '\0');
        std::FILE* copy =
            std::fopen(("/proc/self/fd/" + std::to_string(fileno(m_pFile))).c_str(), "rb");
        if (copy != nullptr) {
            text.resize(std::fread(text.data(), 1, text.size(), copy));
            std::fclose(copy);
        }
        return text;
    }

private:
    std::FILE* m_pFile;
};

// RunCaptureService on a thread of its own; Stop (or the end of the scope) ends it.
class CRunningService {
public:
    CRunningService(CCameraSource& source, const SServiceOptions& options)
        : m_thread([this, &source, options] {
              m_nResult = RunCaptureService(source, options, m_out.File(), m_err.File(),
                                            [this] { return !m_bStop.load(); });
              m_bEnded = true;
          }) {}
    ~CRunningService() { Stop(); }
    int Stop() {
        m_bStop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_nResult;
    }
    bool HasEnded() const { return m_bEnded; }
    std::string Err() const { return m_err.Text(); }

    // The status section once the service has created it.
    const SCaptureStatus* Status() {
        m_reader.Map();
        return m_reader.Get();
    }
    ECaptureState State(int slot) {
        const SCaptureStatus* status = Status();
        return status ? static_cast<ECaptureState>(status->slotStatus[slot].nState.load())
                      : ECaptureState::kOpening;
    }
    std::uint64_t Frames(int slot) {
        const SCaptureStatus* status = Status();
        return status ? PublishedFrames(*status, slot) : 0;
    }
    // Waits until both slots are live.
    bool WaitBothLive(int ms) {
        return WaitFor(
            [&] { return State(0) == ECaptureState::kLive && State(1) == ECaptureState::kLive; },
            ms);
    }
    // Waits until `slot` has published `more` frames beyond what it had on entry.
    bool KeepsPublishing(int slot, std::uint64_t more = 3, int ms = 5000) {
        const std::uint64_t start = Frames(slot);
        return WaitFor([&] { return Frames(slot) >= start + more; }, ms);
    }

private:
    CCapturedStream m_out, m_err;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{false};
    int m_nResult = -2;
    CCaptureStatusReader m_reader;
    std::thread m_thread;
};
