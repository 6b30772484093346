#pragma once
// One frame slot of the capture service and the thread that keeps it filled. Each slot owns
// its camera and waits on it with a short time-out, so a camera that goes quiet holds up only
// its own slot: the other slot's thread goes on publishing. A camera that stops delivering
// (pipeline error, end of stream, or no frame for kStallTimeout) is marked stopped, closed and
// looked for and reopened every kRetryInterval until it delivers again; a bound camera that is
// absent is looked for at the same pace.
#include "CameraBinding.h"
#include "CaptureStatus.h"
#include "ExposureKeeper.h"
#include "FrameCamera.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

constexpr std::chrono::milliseconds kStallTimeout(2000);
constexpr std::chrono::milliseconds kRetryInterval(2000);

// What the slots of one service share. The mutex guards every member below it.
class CCaptureHub {
public:
    CCaptureHub(CCameraSource& source, SCaptureStatus* status, std::FILE* err,
                const std::array<std::string, kCameraSlots>& bindings)
        : m_source(source), m_pStatus(status), m_pErr(err), m_bindings(bindings) {}

    // The devices present now. Listing is serialised: one device monitor at a time.
    CameraDeviceList ListDevices();
    CCameraSource& GetSource() { return m_source; }
    SCaptureStatus* GetStatus() const { return m_pStatus; }
    const std::array<std::string, kCameraSlots>& GetBindings() const { return m_bindings; }
    // One line "Lensway: <text>" on the error stream; safe from any thread.
    void Say(const std::string& text);
    // Ends the threads of all slots (they finish their current step first).
    void RequestStop();
    // What each slot asks of the camera it opens (trigger, features); set before the slots
    // start, read-only afterwards.
    std::array<SCameraOptions, kCameraSlots> m_cameraOptions;
    // Gives `device` the slot's options before it is opened, and after a successful open
    // tells the status section the slot's trigger mode.
    void Prepare(CCameraDevice& device, int slot) const;
    void PublishTriggerMode(int slot, const CFrameCamera& camera) const;

    // Held by the service loop while it asks whether to go on, and by a slot while it copies a
    // frame into the frame section: the question never sees a half-copied frame.
    std::mutex& PublishLock() { return m_publishLock; }

    std::mutex m_lock;
    std::condition_variable m_changed; // a frame was grabbed, a slot's delivery changed, stop
    bool m_bStop = false;
    std::array<std::uint64_t, kCameraSlots> m_grabbed{}; // frames taken from each camera
    std::array<bool, kCameraSlots> m_delivering{};       // camera open and not stopped
    std::array<std::string, kCameraSlots> m_heldPaths;   // the device each slot holds or waits for

private:
    CCameraSource& m_source;
    std::mutex m_sourceLock;
    SCaptureStatus* m_pStatus;
    std::FILE* m_pErr;
    std::array<std::string, kCameraSlots> m_bindings;
    std::mutex m_publishLock;
};

class CCameraSlot {
public:
    CCameraSlot(int slot, CCaptureHub& hub);
    ~CCameraSlot();
    CCameraSlot(const CCameraSlot&) = delete;
    CCameraSlot& operator=(const CCameraSlot&) = delete;

    // Start-up, before Start (service thread): the camera opened for this slot.
    void TakeCamera(std::unique_ptr<CFrameCamera> camera, const SDeviceIdentity& identity);
    // Start-up: this bound slot has no camera; it is looked for from the start of the thread.
    void MarkNoDevice();

    void Start();
    // Waits for the thread after CCaptureHub::RequestStop (at most one camera open attempt,
    // a few seconds, when one is under way).
    void Join();

private:
    void Run();
    void WaitFrame();
    void TryReopen();
    void Publish(const cv::Mat& image);
    void SetState(ECaptureState state);
    void SetDelivering(bool delivering);
    bool SleepUntil(std::chrono::steady_clock::time_point when); // false when asked to stop

    int m_nSlot;
    CCaptureHub& m_hub;
    std::unique_ptr<CFrameCamera> m_camera;
    CExposureKeeper m_exposure; // the stored exposure and gain, applied to m_camera
    SSlotWant m_want;
    SDeviceIdentity m_identity;
    ECaptureState m_eState = ECaptureState::kOpening;
    std::chrono::steady_clock::time_point m_lastFrame;
    std::chrono::steady_clock::time_point m_nextTry;
    bool m_bRetryReported = false; // one "cannot reopen" line per stop, not one per attempt
    std::thread m_thread;
};

// Writes a slot's device identity and negotiated format into the status section under the
// slot's information sequence lock.
void WriteSlotInfo(SCaptureStatus& status, int slot, const SDeviceIdentity& identity,
                   const SStreamFormat& format);
