#pragma once
// The station's measuring for the teach sheet: the first whole frames of both cameras after
// the call (from the capture service's sections, as the inspection takes them), the product's
// regions and pattern, the engine the runner uses, judged as a part is. Runs on the GUI thread:
// it waits at most `waitMs` for the frames (one or two frame periods when the cameras run),
// then the engine runs once (a few milliseconds).
#include "InspectionRunner.h"
#include "ItemMeasurer.h"
#include "PartFrames.h"

#include <memory>

class CProductSettings;

class CLiveItemMeasurer : public CItemMeasurer {
public:
    // `settings` must outlive the object; `frames` is where the frames come from (the
    // station's CSharedPartFrames); `engine` empty: the library's Inspect.
    CLiveItemMeasurer(const CProductSettings& settings, std::unique_ptr<CPartFrameSource> frames,
                      CInspectionRunner::Engine engine = {}, int waitMs = 300);
    ~CLiveItemMeasurer() override;

    SLiveMeasurement MeasureLive(const std::array<SItemSetting, kInspectItemCount>& items) override;

private:
    const CProductSettings& m_settings;
    std::unique_ptr<CPartFrameSource> m_pFrames;
    CInspectionRunner::Engine m_engine;
    int m_nWaitMs;
};
