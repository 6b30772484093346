/*
 * Opens the cameras at start-up, runs the slot threads and asks keepRunning after each round of
 * frames whether to go on. Devices are listed once, assigned to slots, and opened one after the
 * other before any thread starts. The slot threads then publish frames by themselves through
 * PublishFrame, while the loop here watches the hub's counters. A separate thread renews the
 * heartbeat from before the first listing until the service returns. Without a status section the
 * service still runs, but reports no states.
 */
#include "CaptureService.h"

#include "CameraSlot.h"
#include "CaptureStatus.h"
#include "FrameCamera.h"
#include "FrameSection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// Copies an 8-bit, three-channel image into the slot without gaps between rows and returns the
// bytes copied, or 0 when the image is empty, of another type or has no target.
std::size_t PublishFrame(int slot, const cv::Mat& frame) {
    if (frame.empty() || frame.type() != CV_8UC3) {
        return 0;
    }
    if (frame.isContinuous()) {
        return WriteFrameSlot(slot, frame.data, frame.total() * frame.elemSize());
    }
    // A matrix that is a cut-out of a larger one has gaps between its rows, so it is copied row by
    // row.
    unsigned char* target = GetFrameSlot(slot);
    if (target == nullptr) {
        return 0;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(frame.cols) * 3;
    std::size_t copied = 0;
    for (int row = 0; row < frame.rows && copied < kFrameSlotBytes; ++row) {
        // The last row is cut where the slot ends: with 1000 bytes left and rows of 1920 (640
        // pixels), 1000 are copied and the loop ends.
        const std::size_t count = std::min(rowBytes, kFrameSlotBytes - copied);
        std::memcpy(target + copied, frame.ptr(row), count);
        copied += count;
    }
    return copied;
}

namespace {

using Clock = std::chrono::steady_clock;

// The heartbeat's pace (readers expect one at least every 100 ms), the service loop's longest
// sleep and the longest wait between two questions to keepRunning.
constexpr std::chrono::milliseconds kHeartbeatInterval(50);
constexpr std::chrono::milliseconds kLoopWake(50);
constexpr std::chrono::milliseconds kLongestCycle(1000);

// True when at least one camera delivers and every delivering one has grabbed a frame since
// `seen`. Called with the hub's lock held.
bool EveryCameraMoved(const CCaptureHub& hub, const std::array<std::uint64_t, kCameraSlots>& seen) {
    // With no camera delivering the answer is false, and the service loop falls back on
    // kLongestCycle. If seen is {5, 5} and the counts are {6, 5}, the answer is false while slot 1
    // delivers and true once it has stopped.
    bool any = false;
    for (std::size_t slot = 0; slot < kCameraSlots; ++slot) {
        if (hub.m_delivering[slot]) {
            any = true;
            if (hub.m_grabbed[slot] == seen[slot]) {
                return false;
            }
        }
    }
    return any;
}

void SetAllStates(SCaptureStatus* status, ECaptureState state) {
    for (int slot = 0; status != nullptr && slot < kCaptureStatusSlots; ++slot) {
        SetSlotState(*status, slot, state);
    }
}

// The status section is this run's: released on every way out, so a later run in the same
// process (tests) creates it afresh.
struct SStatusRelease {
    ~SStatusRelease() { ReleaseCaptureStatus(); }
};

// Renews the section's heartbeat on a thread of its own for as long as the object lives, so
// readers see a living service also while cameras take their time to open.
class CHeartbeat {
public:
    explicit CHeartbeat(SCaptureStatus* status) {
        if (status != nullptr) {
            m_thread = std::thread([this, status] {
                std::unique_lock<std::mutex> lock(m_lock);
                // Beats once at once, then every 50 ms. The predicate keeps a stray wake-up from
                // adding a beat.
                do {
                    Heartbeat(*status);
                } while (!m_stopped.wait_for(lock, kHeartbeatInterval, [this] { return m_bStop; }));
            });
        }
    }
    // Raises the flag under the lock so the wake-up is not lost, and joins, so no beat touches the
    // section after this returns.
    ~CHeartbeat() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bStop = true;
        }
        m_stopped.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    CHeartbeat(const CHeartbeat&) = delete;
    CHeartbeat& operator=(const CHeartbeat&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_bStop = false;
    std::thread m_thread;
};

} // namespace

// Returns 0 once keepRunning has said no, and -1 when no device is listed or a slot's camera
// cannot be opened at start-up. keepRunning is called on this thread with PublishLock held, so it
// must not take that lock itself.
int RunCaptureService(CCameraSource& source, const SServiceOptions& options, std::FILE* out,
                      std::FILE* err, const std::function<bool()>& keepRunning) {
    if (!MapFrameSection()) {
        std::fputs("缓冲初始化错!", out); // frames are still grabbed; the copies are skipped
        std::fflush(out);
    }
    // Declared ahead of the heartbeat, the hub and the slots, so it is destroyed after them: the
    // threads that write to the section have ended before it is released.
    SStatusRelease release;
    SCaptureStatus* status = CreateCaptureStatus();
    if (status == nullptr) {
        std::fprintf(err,
                     "Lensway: cannot create the capture status section %s; going on "
                     "without it\n",
                     GetCaptureStatusName().c_str());
        std::fflush(err);
    }
    const CHeartbeat heartbeat(status);
    CCaptureHub hub(source, status, err, options.strCameraBindings);
    hub.m_cameraOptions = options.cameraOptions;
    for (int slot = 0; status != nullptr && slot < kCameraSlots; ++slot) {
        hub.m_cameraOptions[static_cast<std::size_t>(slot)].pTriggerRequest =
            &status->slotStatus[slot].nTriggerRequest;
    }
    const CameraDeviceList devices = hub.ListDevices();
    const int count = static_cast<int>(devices.size());
    // Fewer than two devices is only a message here. With one device and no bindings, slot 0 gets
    // it and slot 1 then fails in the loop below.
    if (count < 2) {
        std::fprintf(out, "仅搜索到%d图像卡(需要2个同时安装)!", count);
        std::fflush(out);
    }
    // With nothing listed the service gives up even if slots are bound; waiting for a bound camera
    // needs at least one device present.
    if (count == 0) {
        SetAllStates(status, ECaptureState::kNoDevice);
        return -1;
    }

    const std::vector<SDeviceIdentity> identities = GetDeviceIdentities(devices);
    const std::array<int, kCameraSlots> chosen =
        SelectSlotDevices(identities, options.strCameraBindings);
    for (int slot = 0; slot < kCameraSlots; ++slot) {
        const int index = chosen[static_cast<std::size_t>(slot)];
        const std::string& binding = options.strCameraBindings[static_cast<std::size_t>(slot)];
        std::string line = "slot " + std::to_string(slot) + " <- ";
        if (index >= 0) {
            line += DescribeDevice(identities[static_cast<std::size_t>(index)]);
        } else {
            line += "no device";
        }
        if (!binding.empty()) {
            line += " [Camera" + std::to_string(slot + 1) + "=" + binding + "]";
        }
        hub.Say(line);
    }

    CCameraSlot slot0(0, hub);
    CCameraSlot slot1(1, hub);
    CCameraSlot* slots[kCameraSlots] = {&slot0, &slot1};
    for (int slot = 0; slot < kCameraSlots; ++slot) {
        const int index = chosen[static_cast<std::size_t>(slot)];
        if (index < 0 && !options.strCameraBindings[static_cast<std::size_t>(slot)].empty()) {
            slots[slot]->MarkNoDevice(); // bound and absent: waited for, never replaced
            continue;
        }
        auto camera = std::make_unique<CFrameCamera>(source);
        // This reason stands when a free slot got no device; a failed open replaces it.
        std::string reason = "there is no video device at position " + std::to_string(slot);
        if (index >= 0) {
            const SDeviceIdentity& identity = identities[static_cast<std::size_t>(index)];
            if (status != nullptr) {
                // Readers learn which device is being opened while that still takes time. The
                // format is a default one until the open succeeds.
                WriteSlotInfo(*status, slot, identity, SStreamFormat()); // opening this one
            }
            // The options have to reach the device before OpenDevice, because a device is
            // configured before it makes its source element.
            hub.Prepare(*devices[static_cast<std::size_t>(index)], slot);
            if (camera->OpenDevice(*devices[static_cast<std::size_t>(index)], kFrameWidth,
                                   kFrameHeight)) {
                if (status != nullptr) {
                    WriteSlotInfo(*status, slot, identity, camera->GetSourceFormat());
                }
                hub.PublishTriggerMode(slot, *camera);
                slots[slot]->TakeCamera(std::move(camera), identity);
                continue;
            }
            reason = camera->GetLastError();
        }
        std::fprintf(err, "Lensway: %s\n", reason.c_str());
        std::fprintf(err, "Can not open camera#%d.\n", slot);
        std::fflush(err);
        if (status != nullptr) {
            // No camera at all for this slot is said as such; one that failed to open stopped.
            SetSlotState(*status, slot,
                         index < 0 ? ECaptureState::kNoDevice : ECaptureState::kStopped);
        }
        // Leaving here destroys both slots, and with them a camera that slot 0 may already have
        // taken. No thread has started yet.
        return -1;
    }

    bool running;
    {
        std::lock_guard<std::mutex> guard(hub.PublishLock());
        // Asked once before the threads start: a no at this point ends the run with 0 and no frame
        // published.
        running = keepRunning();
    }
    if (running) {
        for (CCameraSlot* slot : slots) {
            slot->Start();
        }
    }
    std::array<std::uint64_t, kCameraSlots> seen{};
    Clock::time_point lastAsked = Clock::now();
    while (running) {
        bool moved;
        {
            std::unique_lock<std::mutex> lock(hub.m_lock);
            moved = hub.m_changed.wait_for(lock, kLoopWake,
                                           [&] { return EveryCameraMoved(hub, seen); });
            // The slowest delivering camera sets the pace: at 30 and 10 frames a second,
            // keepRunning is asked about 10 times a second. If a camera hangs or none delivers, it
            // is asked at the first wake-up after 1000 ms.
            if (moved || Clock::now() - lastAsked >= kLongestCycle) {
                // Taken under the same lock as the test, so frames that arrive while keepRunning
                // works count towards the next round.
                seen = hub.m_grabbed;
                moved = true;
            }
        }
        if (moved) {
            lastAsked = Clock::now();
            // The hub's m_lock is free again here, so slots can go on counting frames while
            // keepRunning works; a slot about to copy a frame waits.
            std::lock_guard<std::mutex> guard(hub.PublishLock());
            running = keepRunning();
        }
    }
    // One request reaches both threads, so they wind down side by side and the joins do not add up
    // two full waits.
    hub.RequestStop();
    for (CCameraSlot* slot : slots) {
        slot->Join();
    }
    return 0;
}

int RunCaptureService(CCameraSource& source, std::FILE* out, std::FILE* err,
                      const std::function<bool()>& keepRunning) {
    return RunCaptureService(source, SServiceOptions(), out, err, keepRunning);
}
