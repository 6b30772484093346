// trigger_probe: how long a software trigger takes from the station's request to the frame in
// the slot, against a running capture service whose slot has [Capture] TriggerN=software.
//
// Usage: trigger_probe SLOT [TRIGGERS]
//   SLOT      0 or 1
//   TRIGGERS  how many requests are timed (default 100), spaced by a random 50..150 ms
// For each request it notes the clock, calls RequestSoftwareTrigger and sleeps on the status
// section's wake word until the slot's frame count moves; it prints the median, p90, p99 and
// maximum. A request without a frame after 2 s counts as missed. The sections are found as the
// station finds them (TORVANE_FRAME_SECTION names another frame section).
#include "CaptureStatus.h"
#include "TriggerRequest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: trigger_probe SLOT [TRIGGERS]\n");
        return 2;
    }
    const int slot = std::atoi(argv[1]);
    const int triggers = argc > 2 ? std::atoi(argv[2]) : 100;
    CCaptureStatusReader reader;
    if (!reader.Map()) {
        std::fprintf(stderr, "trigger_probe: no capture status section %s\n",
                     GetCaptureStatusName().c_str());
        return 1;
    }
    const SCaptureStatus& status = *reader.Get();
    std::mt19937 random(7);
    std::vector<double> latenciesMs;
    int missed = 0;
    for (int k = 0; k < triggers; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 101));
        const std::uint64_t before = PublishedFrames(status, slot);
        const std::int64_t start = CaptureClockNs();
        if (!RequestSoftwareTrigger(slot)) {
            std::fprintf(stderr, "trigger_probe: the request cannot be written\n");
            return 1;
        }
        bool arrived = false;
        while (CaptureClockNs() - start < 2000000000) {
            const std::uint32_t wake = status.header.nWake.load();
            if (PublishedFrames(status, slot) != before) {
                arrived = true;
                break;
            }
            WaitForFrame(status, wake, 10000000);
        }
        if (arrived) {
            latenciesMs.push_back(static_cast<double>(CaptureClockNs() - start) / 1e6);
        } else {
            ++missed;
        }
    }
    if (latenciesMs.empty()) {
        std::printf("no frame after any of %d requests\n", triggers);
        return 1;
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto at = [&](double q) {
        return latenciesMs[std::min(
            latenciesMs.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latenciesMs.size())))];
    };
    std::printf("trigger -> frame in slot %d over %zu requests: median %.2f ms, p90 %.2f ms, "
                "p99 %.2f ms, max %.2f ms, missed %d\n",
                slot, latenciesMs.size(), at(0.5), at(0.9), at(0.99), latenciesMs.back(), missed);
    return 0;
}
