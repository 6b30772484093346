#pragma once
// One opened GenICam camera (GigE Vision or USB3 Vision, through the Aravis library) feeding
// an appsrc: every complete frame is converted to packed B G R at the camera's own size and
// pushed; videoscale further down brings it to the slot's size keeping its geometry.
//
// Opening takes the camera's control channel, sets the slot's trigger, a 30 fps limit in free
// run, the features of [Capture] FeaturesN, and for GigE the largest packet size that gets
// through (Aravis's packet size test) and a socket receive buffer of one frame. A camera that
// another program controls is refused ("in use by another program").
//
// Threads: Aravis's stream thread converts and pushes; its heartbeat thread reports a lost
// camera as an error on the appsrc's bus; a trigger thread (software trigger only) fires
// TriggerSoftware when the slot's request word changes. The feature calls (Device) may be
// used from the slot's thread while all this runs: Aravis serialises device access.
#include "CameraSource.h"
#include "GenicamPixels.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

typedef struct _ArvCamera ArvCamera;
typedef struct _ArvDevice ArvDevice;
typedef struct _ArvStream ArvStream;
typedef struct _ArvBuffer ArvBuffer;

class CGenicamCamera {
public:
    // Opens the camera named by `id` (Aravis device id, address or serial) and starts its
    // acquisition into a new appsrc. nullptr with a one-line reason in `error` on failure.
    static std::shared_ptr<CGenicamCamera> Open(const std::string& id,
                                                const SCameraOptions& options, std::string& error);
    ~CGenicamCamera(); // stops the acquisition and the threads; the appsrc stays with its owner
    CGenicamCamera(const CGenicamCamera&) = delete;
    CGenicamCamera& operator=(const CGenicamCamera&) = delete;

    // The appsrc (a new reference for the caller); it carries this camera as its session.
    static GstElementPtr MakeSourceElement(const std::shared_ptr<CGenicamCamera>& camera);
    // The camera that feeds `source`, or nullptr for any other element. Valid while the
    // source's session is held (see AttachSourceSession).
    static CGenicamCamera* FindFeeding(GstElement* source);

    ArvDevice* Device() const;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    EGenicamPixels GetPixels() const { return m_ePixels; }
    // Fires TriggerSoftware once; false when the camera refuses.
    bool FireSoftwareTrigger();

private:
    CGenicamCamera() = default;
    bool Start(const std::string& id, const SCameraOptions& options, std::string& error);
    void OnBuffer();
    void OnControlLost();
    void RunTriggerRequests(std::atomic<std::uint32_t>* request);

    static void NewBufferThunk(ArvStream* stream, gpointer self);
    static void ControlLostThunk(ArvDevice* device, gpointer self);

    ArvCamera* m_pCamera = nullptr;
    ArvStream* m_pStream = nullptr;
    GstElement* m_pSource = nullptr; // the appsrc (own reference while this object lives)
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dFrameRate = 0;
    EGenicamPixels m_ePixels = EGenicamPixels::kMono8;
    bool m_bAcquiring = false; // started by us: stopped again on the way out
    std::atomic<bool> m_bLost{false};
    std::atomic<bool> m_bStopTrigger{false};
    std::atomic<std::uint32_t>* m_pTriggerRequest = nullptr;
    std::thread m_triggerThread;
};
