/*
 * Finds other programs' windows by title, either to close them all with a bounded wait or to post
 * a message, passing over endpoints that fail until one takes it.
 */
#include "WindowMessages.h"

#include "CloseByTitle.h"
#include "Diagnostics.h"

void CloseWindowsTitled(const std::string& title) {
    // Stays false, so this wait cannot be cancelled early.
    static const std::atomic<bool> kNeverCancelled{false};
    if (CloseWindowsTitled(title, std::chrono::seconds(10), kNeverCancelled, EFailedSend::GiveUp) ==
        CloseResult::StillOpen)
        Report("a window titled %s is still open after its close\n", title.c_str());
}

bool PostToWindowTitled(const std::string& title, unsigned message, long wParam, long lParam) {
    for (const std::string& endpoint : ListWindowEndpoints(title)) {
        if (PostWindowMessage(endpoint, message, wParam, lParam))
            return true;
    }
    return false;
}
