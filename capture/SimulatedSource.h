#pragma once
// Simulated cameras: each device is an appsrc fed with rendered BGR frames at a steady rate,
// so that its frames take the same pipeline into the slots as a real camera's.
#include "CameraSource.h"
#include "SimulatedScene.h"

#include <cstdint>
#include <memory>
#include <string>

class CSimulatedTruthLog;

struct SSimulatedOptions {
    std::uint32_t nSeed = 1;
    int nDeviceCount = 2; // device 0 shows the head, device 1 the thread, and so on in turn
    int nWidth = 640;     // the size the devices deliver
    int nHeight = 480;
    int nFramesPerSecond = 30;
    // Device n (0-based) delivers nothing while this file holds the number n + 1; empty = never
    // (see SimulatedStall in CaptureSetting.h).
    std::string strStallFile;
    // The parts the cameras show: defects, pixel size of the truth (SimulatedPart.h).
    SPartOptions parts = NominalParts();
    // Seconds each part stays under the cameras; the devices show it for
    // max(1, round(seconds x frames per second)) frames.
    double dPartSeconds = 4.0;
    // Where one JSON line per part is appended (SimulatedTruthLog.h); empty = nowhere.
    std::string strTruthFile;
    // The mark's picture drawn in the banner instead of the word "SIMULATED" (the Chinese
    // build's); empty = the word.
    cv::Mat mark;
};

// The Chinese build's mark beside the programs, drawn by the artwork generator.
inline constexpr const char* kChineseMarkFile = "simulated_zh.bmp";
// The mark's picture from `path` (BGR, cut to the banner); empty, said on stderr, when the file
// cannot be read, so the word is drawn instead.
cv::Mat LoadSimulatedMark(const std::string& path);

// Frames each part is shown for with these options.
std::int64_t FramesPerPart(const SSimulatedOptions& options);

// True when `text` (a stall file's content) lists camera `cameraNumber` (1-based) among its
// whole numbers separated by blanks, commas or line ends; other words are ignored.
bool StallTextNames(const std::string& text, int cameraNumber);

class CSimulatedSource : public CCameraSource {
public:
    explicit CSimulatedSource(const SSimulatedOptions& options = SSimulatedOptions());
    CameraDeviceList ListDevices() override;

    // The scene that device `index` shows (for tests that predict pixels).
    static ESceneKind GetSceneKind(int index) {
        return index % 2 == 0 ? ESceneKind::kHeadTop : ESceneKind::kThreadSide;
    }

private:
    SSimulatedOptions m_options;
    std::shared_ptr<CSimulatedTruthLog> m_truthLog; // shared with the running devices
};
