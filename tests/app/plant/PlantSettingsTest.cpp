// The [Plant] settings: a QueueMB that is not understood is said and the default used, as the
// other settings do, instead of quietly becoming 64.
#include "PlantSettings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(PlantSettings, AQueueSizeNotUnderstoodIsSaidAndTheDefaultUsed) {
    const struct {
        const char* value;
        std::int64_t megabytes;
        bool said;
    } kCases[] = {
        {"16", 16, false}, {"65536", 65536, false}, {"-7", 64, true},    {"0", 64, true},
        {"abc", 64, true}, {"12MB", 64, true},      {"70000", 64, true},
    };
    CTempFolder folder;
    for (const auto& c : kCases) {
        const std::string ini = folder / "setup.ini";
        std::ofstream(ini) << "[Plant]\nBroker=broker.plant:1883\nQueueMB=" << c.value << "\n";
        std::string problem;
        const SPlantSettings s = ReadPlantSettingsFrom(ini, &problem);
        EXPECT_EQ(s.nQueueBytes, c.megabytes << 20) << c.value;
        EXPECT_EQ(problem.find(std::string("QueueMB=") + c.value) != std::string::npos, c.said)
            << c.value << ": " << problem;
        EXPECT_TRUE(s.IsOn()) << "the queue size does not turn publishing off";
    }
    // Both problems of one file are said.
    const std::string ini = folder / "both.ini";
    std::ofstream(ini) << "[Plant]\nBroker=host:99999\nQueueMB=-7\n";
    std::string problem;
    ReadPlantSettingsFrom(ini, &problem);
    EXPECT_NE(problem.find("Broker=host:99999"), std::string::npos) << problem;
    EXPECT_NE(problem.find("QueueMB=-7"), std::string::npos) << problem;
}

// The station names itself as the dashboard accepts it, so no station id is refused there.
TEST(PlantSettings, TheStationIdIsMadeOneTheDashboardAccepts) {
    const struct {
        std::string id;
        std::string safe;
    } kCases[] = {
        {"line-3.a_B", "line-3.a_B"},
        {"Line 3/a+b#", "Line_3_a_b_"},
        {"", "station"},
        {std::string(80, 'x'), std::string(64, 'x')},
        {"线体3", "______3"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SafeStationId(c.id), c.safe) << c.id;
        EXPECT_TRUE(IsValidStationId(SafeStationId(c.id))) << c.id;
    }
}
