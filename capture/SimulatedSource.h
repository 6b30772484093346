#pragma once
// Simulated cameras: each device is an appsrc fed with rendered BGR frames at a steady rate,
// so that its frames take the same pipeline into the slots as a real camera's.
#include "CameraSource.h"
#include "SimulatedScene.h"

#include <cstdint>

struct SSimulatedOptions {
    std::uint32_t nSeed = 1;
    int nDeviceCount = 2; // device 0 shows the head, device 1 the thread, and so on in turn
    int nWidth = 640;     // the size the devices deliver
    int nHeight = 480;
    int nFramesPerSecond = 30;
};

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
};
