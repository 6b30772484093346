#pragma once
// The capture service's work: map the frame section and the status section, find two cameras,
// then copy the newest frame of camera 0 into slot 0 and of camera 1 into slot 1, each camera
// on a thread of its own (see CameraSlot.h).
#include "CameraSource.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <string>

// Copies min(frame bytes, one slot) of a grabbed frame (CV_8UC3, rows top first) to the start of
// the slot, row by row when the image is not packed. Returns the bytes copied; 0 when the
// section is not mapped (the copy is skipped), the slot does not exist or the frame is empty
// or of another type.
std::size_t PublishFrame(int slot, const cv::Mat& frame);

// Which camera each slot takes: setup.ini's Camera1 / Camera2 (see CaptureSetting.h); an empty
// binding keeps the device-path order.
struct SServiceOptions {
    std::array<std::string, 2> strCameraBindings;
    // Trigger and features per slot ([Capture] TriggerN, FeaturesN); the service points each
    // at its slot's trigger request word.
    std::array<SCameraOptions, 2> cameraOptions;
};

// Runs the service with the cameras of `source`. Messages go to `out` and `err` exactly as the
// operator knows them, plus one line per slot on `err` saying which device it took
// ("Lensway: slot 0 <- /dev/video0 (name, serial)"), and lines when a camera stops and when it
// is opened again. Returns -1 when there is no camera at all, when a slot without a binding
// finds no camera, or when a slot's camera cannot be opened at start; a bound slot whose camera
// is absent is no failure: it waits for it ("no device"). Otherwise each slot's thread
// publishes its camera's frames (see CameraSlot.h), a heartbeat thread renews the status
// section, and the calling thread asks keepRunning(): once before the first frame, then
// whenever every delivering camera has published a new frame, at the latest every second;
// frames are never being copied while it runs. When it says false, the threads end and 0 is
// returned. The program passes a keepRunning that is always true: it ends only by being
// killed.
int RunCaptureService(CCameraSource& source, const SServiceOptions& options, std::FILE* out,
                      std::FILE* err, const std::function<bool()>& keepRunning);
int RunCaptureService(CCameraSource& source, std::FILE* out, std::FILE* err,
                      const std::function<bool()>& keepRunning);
