#pragma once
// Closing every window of one title and waiting until all of them are gone, within a bound.
// Plain blocking calls: run it on a worker thread so the caller's event loop keeps serving.
#include <atomic>
#include <chrono>
#include <string>

enum class CloseResult {
    AllGone,   // no window of the title is left
    StillOpen, // some window of the title was still there when the time was up
    Cancelled  // `cancel` was set before the windows were gone
};

// Sends the close message once to each window titled `title` (a window whose send fails is
// asked again on the next round) and looks again every 20 ms until none is left, `limit` has
// passed or `cancel` is set. A single send waits at most 2 s and never past the limit.
CloseResult CloseWindowsTitled(const std::string& title, std::chrono::milliseconds limit,
                               const std::atomic<bool>& cancel);
