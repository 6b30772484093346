/*
 * Closes windows in rounds: each round lists the title's endpoints afresh, drops those given up,
 * tests for an end and then sends kWmClose to the endpoints that have not answered. The two sets
 * outlive a round, keyed by endpoint. A delivered message does not count as success; an empty list
 * does.
 */
#include "CloseByTitle.h"

#include "WindowTitle.h"

#include <algorithm>
#include <set>
#include <thread>

CloseResult CloseWindowsTitled(const std::string& title, std::chrono::milliseconds limit,
                               const std::atomic<bool>& cancel, EFailedSend onFailedSend) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    std::set<std::string> answered; // handled the close; may take a moment to go away
    std::set<std::string> givenUp;  // could not be reached (EFailedSend::GiveUp)
    for (;;) {
        std::vector<std::string> endpoints = ListWindowEndpoints(title);
        endpoints.erase(std::remove_if(endpoints.begin(), endpoints.end(),
                                       [&](const std::string& e) { return givenUp.count(e); }),
                        endpoints.end());
        // Tested before `cancel` and the deadline, so a title without windows gives AllGone even
        // with a zero limit.
        if (endpoints.empty())
            return CloseResult::AllGone;
        if (cancel)
            return CloseResult::Cancelled;
        if (Clock::now() >= deadline)
            return CloseResult::StillOpen;
        for (const std::string& endpoint : endpoints) {
            if (answered.count(endpoint) || cancel)
                continue;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            // With 5000 ms left a send may take 2000, with 300 left it gets 300.
            const int timeoutMs = static_cast<int>(std::min<long long>(left.count(), 2000));
            if (SendWindowMessage(endpoint, kWmClose, 0, 0, timeoutMs))
                answered.insert(endpoint);
            else if (onFailedSend == EFailedSend::GiveUp)
                givenUp.insert(endpoint);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
