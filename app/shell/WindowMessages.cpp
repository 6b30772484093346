#include "WindowMessages.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

void CloseWindowsTitled(const std::string& title) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    std::set<std::string> asked;   // answered the close and may linger a moment
    std::set<std::string> refused; // could not be reached: given up
    for (;;) {
        bool waiting = false;
        for (const std::string& endpoint : ListWindowEndpoints(title)) {
            if (refused.count(endpoint))
                continue;
            waiting = true;
            if (asked.count(endpoint))
                continue;
            if (SendWindowMessage(endpoint, kWmClose, 0, 0, 2000))
                asked.insert(endpoint);
            else
                refused.insert(endpoint);
        }
        // Done once every listed endpoint is gone (or refuses every message).
        if (!waiting)
            return;
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "Torvane: a window titled %s is still open after its close\n",
                         title.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool PostToWindowTitled(const std::string& title, unsigned message, long wParam, long lParam) {
    for (const std::string& endpoint : ListWindowEndpoints(title)) {
        if (PostWindowMessage(endpoint, message, wParam, lParam))
            return true;
    }
    return false;
}
