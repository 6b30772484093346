#pragma once
// Closing every window of one title and waiting until all of them are gone, within a bound.
// Plain blocking calls, any thread: a caller with an event loop to serve runs it on a worker.
#include <atomic>
#include <chrono>
#include <string>

enum class CloseResult {
    AllGone,   // no window of the title is left (or only ones given up, see below)
    StillOpen, // some window of the title was still there when the time was up
    Cancelled  // `cancel` was set before the windows were gone
};

// What happens to a window whose close message cannot be delivered.
enum class EFailedSend {
    Retry, // asked again on the next round, until the limit
    GiveUp // no longer waited for: a hung peer cannot hold the caller
};

// Sends the close message once to each window titled `title` and looks again every 20 ms until
// none is left, `limit` has passed or `cancel` is set. A single send waits at most 2 s and
// never past the limit.
CloseResult CloseWindowsTitled(const std::string& title, std::chrono::milliseconds limit,
                               const std::atomic<bool>& cancel, EFailedSend onFailedSend);
