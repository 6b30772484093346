// Trigger -> output word latency of a running station that inspects on a parallel-port input
// ([Inspect] Trigger=input:11, [PortAddress] Device=sim:PORTFILE, [OutputCard] Device=sim:WORDFILE):
// the probe raises pin 11 in the port file, then watches the output word file until a part's
// verdict lines appear. Prints the median and the 99th percentile over COUNT parts.
//   inspect_trigger_probe PORTFILE WORDFILE [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kStatusByte = 0x379; // pin 11 is bit 7, active when set

void SetPin(const std::string& portFile, bool active) {
    std::fstream port(portFile, std::ios::in | std::ios::out | std::ios::binary);
    port.seekp(kStatusByte);
    port.put(active ? char(0x80) : char(0));
}

unsigned VerdictLines(const std::string& wordFile) {
    std::ifstream in(wordFile);
    std::string text;
    in >> text;
    return text.empty() ? 0 : static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16)) & 0xBF;
}

bool WaitFor(const std::string& wordFile, bool set, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if ((VerdictLines(wordFile) != 0) == set)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PORTFILE WORDFILE [COUNT]\n", argv[0]);
        return 2;
    }
    const std::string portFile = argv[1], wordFile = argv[2];
    const int count = argc > 3 ? std::atoi(argv[3]) : 200;
    {
        std::ofstream grow(portFile, std::ios::app | std::ios::binary);
    }
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        SetPin(portFile, false);
        WaitFor(wordFile, false, 2000);
        // A varying phase against the cameras' frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + (i * 37) % 50));
        const auto t0 = Clock::now();
        SetPin(portFile, true);
        if (!WaitFor(wordFile, true, 2000)) {
            ++lost;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    SetPin(portFile, false);
    if (ms.empty()) {
        std::printf("no part came out (%d triggers lost)\n", lost);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * ms.size()))]; };
    std::printf("trigger -> output word over %zu parts: median %.1f ms, p99 %.1f ms, max %.1f ms "
                "(%d triggers without output)\n",
                ms.size(), at(0.5), at(0.99), ms.back(), lost);
    return 0;
}
