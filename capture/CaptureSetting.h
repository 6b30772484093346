#pragma once
// Which cameras the capture service reads, from section [Capture] of "Data/setup.ini":
//   Source = devices    real cameras only (also when the key or the file is missing)
//   Source = simulated  two simulated cameras, rendered from Seed (default 1)
// Any other Source, or a Seed that is not a whole number from 0 to 4294967295, is an error:
// the service never falls back to simulated cameras on its own.
#include "CameraSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class ECaptureSource { kDevices, kSimulated };

struct SCaptureSetting {
    ECaptureSource eSource = ECaptureSource::kDevices;
    std::uint32_t nSeed = 1;
};

// "<application folder>Data/setup.ini".
std::string GetSetupPath();

// The setting in the file at `setupPath`; nullopt with a one-line reason in `error` when a value
// is not understood. Values compare ignoring case and surrounding blanks.
std::optional<SCaptureSetting> ReadCaptureSetting(const std::string& setupPath, std::string& error);

std::unique_ptr<CCameraSource> MakeCameraSource(const SCaptureSetting& setting);
