// Lensway: the capture service. Reads two cameras and keeps their newest frames in the frame
// section for the station. Started and killed by the station; run by hand, its messages show
// in the terminal, and in every case in its diagnostic log (Log/Lensway.log).
#include "CaptureService.h"
#include "CaptureSetting.h"
#include "DiagnosticLog.h"

#include <cstdio>

int main() {
    // The station starts it with standard error on /dev/null.
    OpenDiagnosticLog();
    FILE* diagnostics = DiagnosticStream();
    std::string error;
    const std::optional<SCaptureSetting> setting = ReadCaptureSetting(GetSetupPath(), error);
    if (!setting) {
        std::fprintf(diagnostics, "Lensway: %s\n", error.c_str());
        return -1;
    }
    const std::unique_ptr<CCameraSource> source = MakeCameraSource(*setting);
    SServiceOptions options;
    options.strCameraBindings = setting->strCameraBindings;
    for (std::size_t slot = 0; slot < options.cameraOptions.size(); ++slot) {
        options.cameraOptions[slot].eTrigger = setting->eTriggers[slot];
        options.cameraOptions[slot].strFeatures = setting->strFeatures[slot];
    }
    return RunCaptureService(*source, options, stdout, diagnostics, [] { return true; });
}
