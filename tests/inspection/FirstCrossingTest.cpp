// FirstCrossing on lines whose crossing lies anywhere relative to the blocks of samples it
// skips at a time: the crossing found must be that of a sample-by-sample scan.
#include "SideView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The crossing as a sample-by-sample scan finds it.
double ScanCrossing(const std::vector<std::uint8_t>& line, int from, int to, float level) {
    const int step = to >= from ? 1 : -1;
    for (int i = from; i != to; i += step) {
        const float a = line[i] - level, b = line[i + step] - level;
        if ((a > 0) != (b > 0) && a != b)
            return i + step * (a / (a - b));
        if (a == 0)
            return i;
    }
    return -1.0;
}

TEST(FirstCrossing, FindsTheCrossingOfASampleBySampleScanWhereverItLies) {
    struct SCase {
        const char* pszWhat;
        std::uint8_t dark, bright;
        float level;
    };
    const SCase cases[] = {
        {"dark to bright, level between greys", 20, 200, 110.5f},
        {"level a whole grey no sample has", 20, 200, 110.0f},
        {"level equal to the bright grey", 20, 200, 200.0f},
        {"level equal to the dark grey", 20, 200, 20.0f},
        {"level just above the dark grey", 20, 21, 20.5f},
        {"level below every grey", 20, 200, -3.0f},
        {"level above every grey", 20, 200, 300.0f},
        {"level at the top grey", 0, 255, 254.5f},
    };
    for (const SCase& c : cases) {
        for (int length : {2, 15, 16, 17, 31, 47, 100}) {
            for (int edge = 0; edge <= length; ++edge) {
                // Dark before `edge`, bright from it, with one half-way sample at it.
                std::vector<std::uint8_t> line(length + 1, c.dark);
                for (int i = edge; i <= length; ++i)
                    line[i] = c.bright;
                if (edge <= length)
                    line[edge] = static_cast<std::uint8_t>((c.dark + c.bright) / 2);
                for (auto [from, to] : {std::pair{0, length}, std::pair{length, 0},
                                        std::pair{length / 3, length}, std::pair{length, 1}}) {
                    EXPECT_EQ(FirstCrossing(line.data(), from, to, c.level),
                              ScanCrossing(line, from, to, c.level))
                        << c.pszWhat << ", length " << length << ", edge " << edge << ", from "
                        << from << " to " << to;
                }
            }
        }
    }
}

} // namespace
