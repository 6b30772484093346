/*
 * Picks, for each camera, a frame begun after the trigger out of shared memory that another
 * process keeps writing. Each slot has a sequence number that is odd while a frame is being
 * written and even when it is whole. Mark turns the current numbers into the lowest acceptable
 * ones, and Take polls and sleeps until both slots reach them. Mark has to run first, because it
 * maps the status section that Take reads.
 */
#include "SharedPartFrames.h"

#include "CaptureStatus.h"
#include "FrameSection.h"
#include "FrameSectionMap.h"
#include "TriggerRequest.h"

CSharedPartFrames::CSharedPartFrames(const CFrameSectionMap& section)
    : m_section(section), m_pStatus(std::make_unique<CCaptureStatusReader>()) {}

CSharedPartFrames::~CSharedPartFrames() = default;

SFrameMark CSharedPartFrames::Mark() {
    SFrameMark mark;
    m_pStatus->Map();
    const SCaptureStatus* status = m_pStatus->Get();
    // Without a status section the mark stays all zero, which Take answers with false at once.
    if (!status)
        return mark;
    for (int slot = 0; slot < 2; ++slot) {
        const std::uint64_t seq =
            status->slotStatus[slot].nSequence.load(std::memory_order_acquire);
        // Even: the next frame written is the first after the trigger. Odd: one is being
        // written now; it began before the trigger, so the one after it.
        mark.nFirstSequence[slot] = (seq % 2 == 0) ? seq + 2 : seq + 3;
        // Asked for only after the sequence was read, so the requested frame cannot slip in below
        // the mark.
        if (status->slotStatus[slot].nTriggerMode.load(std::memory_order_relaxed) != 0)
            RequestSoftwareTrigger(slot);
    }
    return mark;
}

bool CSharedPartFrames::Take(const SFrameMark& mark, std::int64_t deadlineNs,
                             SPartFrames& frames) {
    const SCaptureStatus* status = m_pStatus->Get();
    if (!status || mark.nFirstSequence[0] == 0)
        return false;
    bool taken[2] = {false, false};
    for (;;) {
        // Read before the slots are checked, so a frame published between the check and the wait
        // shows as a changed value and is not slept through.
        const std::uint32_t wake = status->header.nWake.load(std::memory_order_acquire);
        for (int slot = 0; slot < 2; ++slot) {
            // A frame once taken is kept while the other camera is still awaited.
            if (taken[slot])
                continue;
            const unsigned char* pixels = m_section.Slot(slot);
            const std::uint64_t seq =
                status->slotStatus[slot].nSequence.load(std::memory_order_acquire);
            if (!pixels || seq < mark.nFirstSequence[slot] || seq % 2 != 0)
                continue;
            cv::Mat& frame = frames.frame[slot];
            frame.create(kFrameHeight, kFrameWidth, CV_8UC3);
            std::int64_t part = 0;
            const std::uint64_t copied =
                CopySlotConsistent(*status, slot, pixels, frame.data, kFrameSlotBytes, 8, &part);
            // The slot may have moved on since the first check, so the sequence of the copy itself
            // is tested. A torn copy is tried again in the next round.
            if (copied % 2 != 0 || copied < mark.nFirstSequence[slot])
                continue;
            // Each whole frame advances the sequence by 2, so 14 means the seventh frame.
            frames.nFrame[slot] = static_cast<std::int64_t>(copied / 2);
            frames.nPartNumber[slot] = part;
            taken[slot] = true;
        }
        if (taken[0] && taken[1])
            return true;
        // Tested after the slots, so frames already there are taken even if the deadline has
        // passed.
        const std::int64_t left = deadlineNs - CaptureClockNs();
        if (left <= 0)
            return false;
        WaitForFrame(*status, wake, left);
    }
}
