#pragma once
// Which cameras the capture service reads, from section [Capture] of "Data/setup.ini":
//   Source = devices    real cameras only (also when the key or the file is missing): V4L2
//                       cameras first, then GigE Vision / USB3 Vision (GenICam) cameras
//   Source = genicam    GenICam cameras only
//   Source = simulated  two simulated cameras, rendered from Seed (default 1)
//   Camera1 = WHICH     optional: slot 0 takes only this camera; Camera2 the same for slot 1.
//                       WHICH is a device path (e.g. /dev/v4l/by-id/usb-...-video-index0;
//                       symbolic links are followed on both sides), or the name or serial
//                       exactly as the device reports it (Lensway lists them on standard error
//                       at start). A bound camera that is absent leaves its slot without a
//                       device (looked for again every 2 s); the slot never takes another.
//                       Unset slots take the other cameras in device-path order.
//   SimulatedStall = FILE  simulated cameras only: camera 1 or 2 stops delivering while FILE
//                       holds its number (whole numbers separated by blanks or commas, e.g.
//                       "2" or "1 2"), and delivers again once it no longer does; a missing or
//                       empty FILE stalls none. FILE is read a few times a second.
//   Trigger1 = free | software | line0   GenICam cameras only, slot 0 (Trigger2: slot 1):
//                       free run (default), one frame per TriggerSoftware that the station
//                       requests (TriggerRequest.h), or one frame per pulse on input line 0.
//   Features1 = Name=Value ...   GenICam cameras only: features set when the camera of slot 0
//                       opens, after the service's own (e.g. "PixelFormat=BayerRG8 Width=640").
//   SimulatedDefects, SimulatedDefectKinds, SimulatedPixelSize, SimulatedSpread,
//   SimulatedPartSeconds, SimulatedTruth   the simulated parts: see SimulatedSetting.h.
// Any other Source or Trigger, or a Seed that is not a whole number from 0 to 4294967295, is an
// error: the service never falls back to simulated cameras on its own.
#include "CameraSource.h"
#include "SimulatedSetting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class ECaptureSource { kDevices, kSimulated, kGenicam };

struct SCaptureSetting {
    ECaptureSource eSource = ECaptureSource::kDevices;
    std::uint32_t nSeed = 1;
    std::array<std::string, 2> strCameraBindings; // Camera1, Camera2 trimmed; empty = unset
    std::string strSimulatedStall;                // empty = no stall file
    std::array<ETriggerMode, 2> eTriggers{};      // Trigger1, Trigger2
    std::array<std::string, 2> strFeatures;       // Features1, Features2 trimmed
    SSimulatedPartSetting simulatedParts;
    // The language of the station's build ([CurrentProduct] ExecLanguage; 0, the default, is
    // the Chinese one): the simulated pictures' mark is drawn in it.
    bool bChineseMark = true;
};

// "<application folder>Data/setup.ini".
std::string GetSetupPath();

// The setting in the file at `setupPath`; nullopt with a one-line reason in `error` when a value
// is not understood. Values compare ignoring case and surrounding blanks. Simulated-part keys
// that are not understood read as their defaults with a line on `warnings`.
std::optional<SCaptureSetting> ReadCaptureSetting(const std::string& setupPath, std::string& error,
                                                  std::FILE* warnings = stderr);

std::unique_ptr<CCameraSource> MakeCameraSource(const SCaptureSetting& setting);
