#pragma once
// Where the runner takes a part's two frames: for each camera the first whole frame that began
// after the trigger, never one that was already on screen before it.
#include <opencv2/core.hpp>

#include <cstdint>

struct SFrameMark {
    std::uint64_t nFirstSequence[2] = {0, 0}; // the slot's frame sequence the frame must reach
};

struct SPartFrames {
    cv::Mat frame[2];                  // slot 0 (head), slot 1 (side), 640 x 480 BGR
    std::int64_t nFrame[2] = {0, 0};   // frames published in the slot up to the one taken
    std::int64_t nPartNumber[2] = {0, 0};
};

class CPartFrameSource {
public:
    virtual ~CPartFrameSource() = default;
    // GUI thread, at the trigger: where each slot stands now; asks a triggered camera for a
    // frame.
    virtual SFrameMark Mark() = 0;
    // Worker thread: waits until both slots hold a whole frame at or past the mark and copies
    // them. False when `deadlineNs` (CaptureClockNs) passes first.
    virtual bool Take(const SFrameMark& mark, std::int64_t deadlineNs, SPartFrames& frames) = 0;
};
