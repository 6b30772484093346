// Lensway: the capture service. Reads two cameras and keeps their newest frames in the frame
// section for the station. Started and killed by the station; run by hand, its messages show
// in the terminal.
#include "CaptureService.h"
#include "CaptureSetting.h"

#include <cstdio>

int main() {
    std::string error;
    const std::optional<SCaptureSetting> setting = ReadCaptureSetting(GetSetupPath(), error);
    if (!setting) {
        std::fprintf(stderr, "Lensway: %s\n", error.c_str());
        return -1;
    }
    const std::unique_ptr<CCameraSource> source = MakeCameraSource(*setting);
    SServiceOptions options;
    options.strCameraBindings = setting->strCameraBindings;
    for (std::size_t slot = 0; slot < options.cameraOptions.size(); ++slot) {
        options.cameraOptions[slot].eTrigger = setting->eTriggers[slot];
        options.cameraOptions[slot].strFeatures = setting->strFeatures[slot];
    }
    return RunCaptureService(*source, options, stdout, stderr, [] { return true; });
}
