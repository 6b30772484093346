/*
 * Runs one thread per slot that either waits for frames from an open camera or looks for a missing
 * one. Each frame is copied into the frame section and then counted in the hub, which wakes the
 * service loop. The slots share the hub: m_lock guards its counters, held paths and stop flag,
 * while PublishLock covers the frame copy. A slot is given its camera or marked as having none
 * before Start; RequestStop must come before Join, or Join waits without end.
 */
#include "CameraSlot.h"

#include "AppUtil.h"
#include "CaptureService.h"
#include "CaptureSetting.h"
#include "FrameSection.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for a frame may take: short, so stalls and stop requests are seen soon.
constexpr std::chrono::milliseconds kFramePoll(100);

} // namespace

CameraDeviceList CCaptureHub::ListDevices() {
    // A lock of its own, so a slow listing does not hold up the other slot's frame counting under
    // m_lock.
    std::lock_guard<std::mutex> guard(m_sourceLock);
    return m_source.ListDevices();
}

void CCaptureHub::Say(const std::string& text) {
    std::fprintf(m_pErr, "Lensway: %s\n", text.c_str());
    std::fflush(m_pErr);
}

void WriteSlotInfo(SCaptureStatus& status, int slot, const SDeviceIdentity& identity,
                   const SStreamFormat& format) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    SCaptureSlotStatus& target = status.slotStatus[slot];
    // The range check comes first, so an early return cannot leave the sequence open between Begin
    // and End.
    BeginSlotInfoWrite(status, slot);
    target.nWidth = static_cast<std::uint32_t>(format.nWidth);
    target.nHeight = static_cast<std::uint32_t>(format.nHeight);
    target.nRateNumerator = static_cast<std::uint32_t>(format.nRateNumerator);
    target.nRateDenominator = static_cast<std::uint32_t>(format.nRateDenominator);
    CopyStatusText(target.szDevicePath, sizeof(target.szDevicePath), identity.strPath);
    CopyStatusText(target.szDeviceName, sizeof(target.szDeviceName), identity.strName);
    CopyStatusText(target.szDeviceSerial, sizeof(target.szDeviceSerial), identity.strSerial);
    EndSlotInfoWrite(status, slot);
}

// Starts with an unopened camera object, so Run can ask IsOpened even when TakeCamera was not
// called. The hub is kept by reference, also in the exposure keeper's callback, and must outlive
// the slot.
CCameraSlot::CCameraSlot(int slot, CCaptureHub& hub)
    : m_nSlot(slot), m_hub(hub), m_camera(std::make_unique<CFrameCamera>(hub.GetSource())),
      m_exposure(CAppUtil::GetAppFolder(), GetSetupPath(),
                 [&hub](const std::string& line) { hub.Say(line); }) {
    m_want.strBinding = hub.GetBindings()[static_cast<std::size_t>(slot)];
}

CCameraSlot::~CCameraSlot() {
    if (m_thread.joinable()) {
        // Destroying a std::thread that is still joinable ends the process. The stop flag is
        // shared, so this stops the other slot as well.
        m_hub.RequestStop();
        m_thread.join();
    }
}

void CCameraSlot::TakeCamera(std::unique_ptr<CFrameCamera> camera,
                             const SDeviceIdentity& identity) {
    m_camera = std::move(camera);
    m_identity = identity;
    m_exposure.Attach(m_nSlot, m_camera->GetSourceElement(), identity.strPath);
    if (!m_want.IsBound()) {
        // A free slot remembers this camera for later searches; a bound slot goes on searching by
        // its binding.
        m_want.kept = identity;
    }
    {
        std::lock_guard<std::mutex> guard(m_hub.m_lock);
        m_hub.m_heldPaths[static_cast<std::size_t>(m_nSlot)] = identity.strPath;
    }
    SetDelivering(true);
    SetState(ECaptureState::kOpening);
    // The stall time counts from here, since no frame has arrived yet.
    m_lastFrame = Clock::now();
}

void CCameraSlot::MarkNoDevice() {
    SetState(ECaptureState::kNoDevice);
    // The thread's first look is due kRetryInterval (2 s) after this call.
    m_nextTry = Clock::now() + kRetryInterval;
}

void CCameraSlot::Start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread(&CCameraSlot::Run, this);
    }
}

void CCaptureHub::RequestStop() {
    {
        // Setting the flag under the lock keeps a thread that has just tested it, but not yet gone
        // to sleep, from missing the wake-up.
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_changed.notify_all();
}

void CCameraSlot::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CCameraSlot::Run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_hub.m_lock);
            if (m_hub.m_bStop) {
                break;
            }
        }
        if (m_camera->IsOpened()) {
            // One wait lasts about kFramePoll at most, so the stop flag is tested again soon.
            // TryReopen can take as long as a camera open does.
            WaitFrame();
        } else if (SleepUntil(m_nextTry)) {
            TryReopen();
        }
    }
    // The exposure keeper lets go of the source element before the camera that supplied it is
    // closed.
    m_exposure.Detach(m_nSlot);
    m_camera->CloseCamera();
}

void CCameraSlot::WaitFrame() {
    const EFrameWait result = m_camera->WaitFrame(kFramePoll);
    const Clock::time_point now = Clock::now();
    if (result == EFrameWait::kFrame) {
        m_lastFrame = now;
        Publish(m_camera->GetImage());
        m_exposure.Poll(); // a saved "BMP.ini" reaches the camera within a poll interval
        if (m_eState != ECaptureState::kLive) {
            SetState(ECaptureState::kLive);
        }
        return;
    }
    std::string reason;
    if (result == EFrameWait::kStopped) {
        reason = m_camera->GetStopReason();
    } else if (now - m_lastFrame >= kStallTimeout) {
        reason = "no frame for " + std::to_string(kStallTimeout.count() / 1000) + " s";
    }
    if (reason.empty()) {
        return;
    }
    m_hub.Say("slot " + std::to_string(m_nSlot) + " (" + m_identity.strPath +
              ") stopped delivering: " + reason + "; reopening it every " +
              std::to_string(kRetryInterval.count() / 1000) + " s");
    m_exposure.Detach(m_nSlot);
    m_camera->CloseCamera();
    // From here the service loop no longer waits for this slot's frames. The entry in m_heldPaths
    // stays, so the other slot does not take this camera while it is away.
    SetDelivering(false);
    SetState(ECaptureState::kStopped);
    m_bRetryReported = false;
    m_nextTry = now + kRetryInterval;
}

void CCameraSlot::TryReopen() {
    m_nextTry = Clock::now() + kRetryInterval;
    const CameraDeviceList devices = m_hub.ListDevices();
    const std::vector<SDeviceIdentity> identities = GetDeviceIdentities(devices);
    std::vector<std::string> heldByOthers;
    {
        // The paths are copied out so that the search below runs without the lock.
        std::lock_guard<std::mutex> guard(m_hub.m_lock);
        for (int other = 0; other < kCameraSlots; ++other) {
            const std::string& path = m_hub.m_heldPaths[static_cast<std::size_t>(other)];
            if (other != m_nSlot && !path.empty()) {
                heldByOthers.push_back(path);
            }
        }
    }
    const int found = FindSlotDevice(identities, m_want, heldByOthers, m_hub.GetBindings());
    if (found < 0) {
        return; // absent: looked for again after the interval, state unchanged
    }
    const SDeviceIdentity& identity = identities[static_cast<std::size_t>(found)];
    if (!m_camera->OpenDevice(*devices[static_cast<std::size_t>(found)], kFrameWidth,
                              kFrameHeight)) {
        if (!m_bRetryReported) {
            m_hub.Say("slot " + std::to_string(m_nSlot) + " cannot open " +
                      DescribeDevice(identity) + " yet: " + m_camera->GetLastError());
            m_bRetryReported = true;
        }
        // Set again because the open attempt may have used up the whole interval; without this the
        // next attempt could follow at once.
        m_nextTry = Clock::now() + kRetryInterval;
        return;
    }
    // Must come before m_identity is replaced: an empty old path means the slot has had no camera
    // until now.
    m_hub.Say("slot " + std::to_string(m_nSlot) + " <- " + DescribeDevice(identity) +
              (m_identity.strPath.empty() ? ", found and opened" : ", opened again"));
    m_identity = identity;
    if (!m_want.IsBound()) {
        m_want.kept = identity;
    }
    {
        std::lock_guard<std::mutex> guard(m_hub.m_lock);
        // A camera known by its serial may come back under another path, so the held path is
        // renewed.
        m_hub.m_heldPaths[static_cast<std::size_t>(m_nSlot)] = identity.strPath;
    }
    if (SCaptureStatus* status = m_hub.GetStatus()) {
        WriteSlotInfo(*status, m_nSlot, identity, m_camera->GetSourceFormat());
    }
    m_exposure.Attach(m_nSlot, m_camera->GetSourceElement(), identity.strPath);
    m_bRetryReported = false;
    m_lastFrame = Clock::now();
    // The slot's state is left as it was; WaitFrame sets it to live when the first frame arrives.
    SetDelivering(true);
}

void CCameraSlot::Publish(const cv::Mat& image) {
    {
        std::lock_guard<std::mutex> guard(m_hub.PublishLock());
        SCaptureStatus* status = m_hub.GetStatus();
        // Without a frame section there is nothing to publish; the state still says live.
        if (GetFrameSection() != nullptr) {
            if (status != nullptr) {
                BeginSlotWrite(*status, m_nSlot);
            }
            PublishFrame(m_nSlot, image);
            if (status != nullptr) {
                // Written inside the same sequence as the image, so readers can match the number
                // to its frame.
                SetSlotPartNumber(*status, m_nSlot, m_camera->GetPartNumber());
                EndSlotWrite(*status, m_nSlot);
            }
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_hub.m_lock);
        // Counted after the copy, so whoever sees the new count finds the frame already in place.
        // PublishLock has been released by now; the two locks are not nested here.
        ++m_hub.m_grabbed[static_cast<std::size_t>(m_nSlot)];
    }
    m_hub.m_changed.notify_all();
}

void CCameraSlot::SetState(ECaptureState state) {
    m_eState = state;
    if (SCaptureStatus* status = m_hub.GetStatus()) {
        SetSlotState(*status, m_nSlot, state);
    }
}

void CCameraSlot::SetDelivering(bool delivering) {
    {
        std::lock_guard<std::mutex> guard(m_hub.m_lock);
        m_hub.m_delivering[static_cast<std::size_t>(m_nSlot)] = delivering;
    }
    m_hub.m_changed.notify_all();
}

bool CCameraSlot::SleepUntil(Clock::time_point when) {
    std::unique_lock<std::mutex> lock(m_hub.m_lock);
    // Frame and delivery notices wake this wait too, but the predicate sends it back to sleep
    // until the time or a stop. A time already past returns at once, true unless a stop was
    // requested.
    return !m_hub.m_changed.wait_until(lock, when, [&] { return m_hub.m_bStop; });
}
