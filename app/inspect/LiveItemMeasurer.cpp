/*
 * Runs one measurement outside the normal part cycle, blocking the caller until it is done. The
 * stored product gives the regions, flips and pattern, the caller's items replace the stored item
 * table, and the result is judged through FillInspectedPart.
 */
#include "LiveItemMeasurer.h"

#include "CaptureStatus.h"
#include "Inspection.h"
#include "PartReport.h"
#include "ProductInput.h"

CLiveItemMeasurer::CLiveItemMeasurer(const CProductSettings& settings,
                                     std::unique_ptr<CPartFrameSource> frames,
                                     CInspectionRunner::Engine engine, int waitMs)
    : m_settings(settings), m_pFrames(std::move(frames)), m_engine(std::move(engine)),
      m_nWaitMs(waitMs) {
    if (!m_engine)
        m_engine = [](const SInspectionInput& input) { return Inspect(input); };
}

CLiveItemMeasurer::~CLiveItemMeasurer() = default;

SLiveMeasurement
CLiveItemMeasurer::MeasureLive(const std::array<SItemSetting, kInspectItemCount>& items) {
    SLiveMeasurement measurement;
    SInspectionInput input = ProductInspectionInput(m_settings);
    input.items = items;
    const SFrameMark mark = m_pFrames->Mark();
    SPartFrames frames;
    // The deadline is absolute in nanoseconds and computed in 64 bits: 300 ms adds 300,000,000 ns.
    // When frames don't arrive in time, the measurement goes back without bMeasured being set and
    // the engine is not run.
    if (!m_pFrames->Take(mark, CaptureClockNs() + std::int64_t(m_nWaitMs) * 1000000, frames))
        return measurement;
    input.headFrame = frames.frame[0];
    input.sideFrame = frames.frame[1];
    measurement.result = m_engine(input);
    measurement.bMeasured = true;
    measurement.part.strTrigger = "teach";
    for (int slot = 0; slot < 2; ++slot) {
        measurement.part.nFrame[slot] = frames.nFrame[slot];
        measurement.part.nPartNumber[slot] = frames.nPartNumber[slot];
    }
    FillInspectedPart(input, measurement.result, measurement.part);
    return measurement;
}
