/*
 * Copies one slot's control read-back into and out of the shared status, guarded by that slot's
 * sequence counter instead of a mutex. The writer puts its stores between the begin and end calls.
 * The reader copies the fields between two looks at the counter and keeps the copy only when both
 * looks give the same even value.
 */
#include "ControlStatus.h"

#include <atomic>

void WriteControlStatus(SCaptureStatus& status, int slot, const SControlReadBack& readBack) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    SCaptureSlotStatus& target = status.slotStatus[slot];
    BeginSlotInfoWrite(status, slot);
    target.nExposureRequested = readBack.nExposureRequested;
    target.nExposureActual = readBack.nExposureActual;
    target.nGainRequested = readBack.nGainRequested;
    target.nGainActual = readBack.nGainActual;
    target.nControlFlags = readBack.nFlags;
    EndSlotInfoWrite(status, slot);
}

bool ReadControlStatus(const SCaptureStatus& status, int slot, SControlReadBack& readBack) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return false;
    }
    const SCaptureSlotStatus& source = status.slotStatus[slot];
    // Bounded, so a counter that stays odd ends in false instead of a hang. With 6 before and 6
    // after, the copy is accepted; 7 before, or 6 before and 8 after, uses up one attempt.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint32_t before = source.nInfoSequence.load(std::memory_order_acquire);
        if (before & 1u) {
            continue; // a handful of stores; the writer is done in a moment
        }
        SControlReadBack copy;
        // Plain fields written by another process: read them through volatile so the compiler
        // cannot keep them from before the fence.
        const volatile SCaptureSlotStatus& fields = source;
        copy.nExposureRequested = fields.nExposureRequested;
        copy.nExposureActual = fields.nExposureActual;
        copy.nGainRequested = fields.nGainRequested;
        copy.nGainActual = fields.nGainActual;
        copy.nFlags = fields.nControlFlags;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (source.nInfoSequence.load(std::memory_order_relaxed) == before) {
            readBack = copy;
            return true;
        }
    }
    return false;
}
