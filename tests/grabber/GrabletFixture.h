#pragma once
// A recording simulated kit in place of the process's kit, messages caught in the same log,
// and a CGrablet that counts its frames.
#include "GrabKitSelect.h"
#include "Grablet.h"
#include "GrabletMessage.h"
#include "SimGrabKit.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The calls that order capture, logged as "<call> <card number>".
class CRecordingKit : public CSimGrabKit {
public:
    using CSimGrabKit::CSimGrabKit;

    void Log(const std::string& entry) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(entry);
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_log);
    }

    int OpenSnapEx(int handle, GrabSnapCallback callback, void* context) override {
        Log("Open " + Card(handle));
        return CSimGrabKit::OpenSnapEx(handle, callback, context);
    }
    int StartSnapEx(int handle, int offset, int interlace, int frames) override {
        Log("Start " + Card(handle) + " @" + std::to_string(offset));
        return CSimGrabKit::StartSnapEx(handle, offset, interlace, frames);
    }
    int StopSnapEx(int handle) override {
        Log("Stop " + Card(handle));
        return CSimGrabKit::StopSnapEx(handle);
    }
    int CloseSnapEx(int handle) override {
        Log("Close " + Card(handle));
        return CSimGrabKit::CloseSnapEx(handle);
    }
    int SnapShot(int handle, int offset, int field, int first, int count) override {
        Log("Shot " + Card(handle) + " @" + std::to_string(offset));
        return CSimGrabKit::SnapShot(handle, offset, field, first, count);
    }
    int EndCard(int handle) override {
        Log("End " + Card(handle));
        return CSimGrabKit::EndCard(handle);
    }
    int SetOutputWindow(int handle, int left, int top, int width, int height) override {
        Log("Window " + Card(handle) + " " + std::to_string(width) + "x" + std::to_string(height));
        return CSimGrabKit::SetOutputWindow(handle, left, top, width, height);
    }

private:
    static std::string Card(int handle) { return std::to_string(handle & 0xFF); }
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

class CCountingGrablet : public CGrablet {
public:
    ~CCountingGrablet() override { SnapEx(0); }
    void OnFrame() override { ++m_nFrames; }
    std::atomic<int> m_nFrames{0};
};

class GrabletFixture : public ::testing::Test {
protected:
    // Installs a recording kit of `cards` cards and `pages` pages of card memory.
    CRecordingKit& UseKit(int cards, int pages) {
        auto kit = std::make_unique<CRecordingKit>(cards, pages);
        m_pKit = kit.get();
        InstallGrabKit(std::move(kit));
        SetGrabletReporter([this](const QString& caption, const QString& text) {
            m_pKit->Log(("MSG " + caption + "|" + text).toStdString());
        });
        return *m_pKit;
    }
    void TearDown() override {
        SetGrabletReporter({});
        InstallGrabKit(nullptr);
    }
    CRecordingKit* m_pKit = nullptr;
};

// Polls `done` until it holds or a generous bound passes (a safety net, not a timing check).
template <class F> bool WaitFor(F done, int maxMs = 10000) {
    for (int i = 0; i < maxMs / 5; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
