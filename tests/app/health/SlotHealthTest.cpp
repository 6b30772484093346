/*
 * Feeds CSlotHealth scripted readings at chosen times and checks the health, frame age and frame
 * rate it derives from them. In the table, each case runs its steps in order through a fresh
 * object and looks at the health after the last step. The second test keeps one object throughout,
 * so its checks depend on the updates made before them. Times are written in milliseconds and
 * multiplied by kMs, because the class works in nanoseconds.
 */
#include "SlotHealth.h"

#include "CaptureStatus.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;
constexpr auto kLive = static_cast<std::uint32_t>(ECaptureState::kLive);
constexpr auto kStopped = static_cast<std::uint32_t>(ECaptureState::kStopped);
constexpr auto kOpening = static_cast<std::uint32_t>(ECaptureState::kOpening);
constexpr auto kNoDevice = static_cast<std::uint32_t>(ECaptureState::kNoDevice);

struct Step {
    std::int64_t atMs;
    SSlotReading reading;
};

struct HealthCase {
    const char* name;
    std::vector<Step> steps;
    ESlotHealth expected; // after the last step
};

// Leaves the last member of SSlotReading at its default, so the triggered cases write their braces
// out in full.
SSlotReading Up(std::uint64_t frames, std::uint32_t state = kLive) {
    return {true, frames, state};
}

class SlotHealthTable : public ::testing::TestWithParam<HealthCase> {};

TEST_P(SlotHealthTable, HealthAfterTheReadings) {
    CSlotHealth health;
    for (const Step& step : GetParam().steps)
        health.Update(step.atMs * kMs, step.reading);
    EXPECT_EQ(health.Health(), GetParam().expected);
}

// The second of patience runs from the last change of the count, not from the first reading. The
// count moved at 33 ms, so 1032 ms is 999 ms later and still live, while 1033 ms is not. After an
// outage the count may restart lower: 501 falls to 0, and the step to 1 makes the slot live again.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotHealthTable,
    ::testing::Values(
        HealthCase{"NewFrameIsLive", {{0, Up(5)}, {33, Up(6)}}, ESlotHealth::kLive},
        HealthCase{"FirstLookProvesNothing", {{0, Up(5)}}, ESlotHealth::kNoSignal},
        HealthCase{"CountStillJustUnderOneSecond",
                   {{0, Up(5)}, {33, Up(6)}, {1032, Up(6)}},
                   ESlotHealth::kLive},
        HealthCase{"CountUnchangedOneSecond",
                   {{0, Up(5)}, {33, Up(6)}, {1033, Up(6)}},
                   ESlotHealth::kNoSignal},
        HealthCase{"NextFrameAfterAStallIsLiveAgain",
                   {{0, Up(5)}, {33, Up(6)}, {2000, Up(6)}, {2010, Up(7)}},
                   ESlotHealth::kLive},
        HealthCase{"StoppedWhileTheCountMoves",
                   {{0, Up(5)}, {33, Up(6, kStopped)}},
                   ESlotHealth::kNoSignal},
        HealthCase{"Opening", {{0, Up(0)}, {33, Up(1, kOpening)}}, ESlotHealth::kNoSignal},
        HealthCase{"NoDevice", {{0, Up(0)}, {33, Up(1, kNoDevice)}}, ESlotHealth::kNoSignal},
        HealthCase{"UnknownState", {{0, Up(0)}, {33, Up(1, 77)}}, ESlotHealth::kNoSignal},
        HealthCase{"TriggeredCameraQuietForSecondsIsLive",
                   {{0, Up(1)}, {5000, {true, 1, kLive, true}}},
                   ESlotHealth::kLive},
        HealthCase{"TriggeredCameraStoppedIsNoSignal",
                   {{0, Up(1)}, {5000, {true, 1, kStopped, true}}},
                   ESlotHealth::kNoSignal},
        HealthCase{"ServiceDown", {{0, Up(5)}, {33, Up(6)}, {40, {}}}, ESlotHealth::kServiceDown},
        HealthCase{"ServiceBackWithACountFromZero",
                   {{0, Up(500)}, {33, Up(501)}, {40, {}}, {3000, Up(0)}, {3033, Up(1)}},
                   ESlotHealth::kLive}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlotHealthTest, RateAndAgeFollowTheFrames) {
    CSlotHealth health;
    // With no frame seen yet there is no age, and -1 says so.
    EXPECT_EQ(health.FrameAgeNs(0), -1);
    // 30 frames a second for 2 s, one reading every 10 ms.
    for (std::int64_t ms = 0; ms <= 2000; ms += 10)
        health.Update(ms * kMs, Up(static_cast<std::uint64_t>(ms * 30 / 1000)));
    // The tolerance is needed because a reading every 10 ms sees a count that moves about every 33
    // ms slightly late.
    EXPECT_NEAR(health.FramesPerSecond(), 30.0, 0.5);
    // The count last moved at 2000 ms (to 60).
    EXPECT_EQ(health.FrameAgeNs(2000 * kMs), 0);
    // The age follows the time asked about, without another Update.
    EXPECT_EQ(health.FrameAgeNs(2500 * kMs), 500 * kMs);
    // A whole window without frames brings the rate to 0.
    for (std::int64_t ms = 2010; ms <= 3100; ms += 10)
        health.Update(ms * kMs, Up(60));
    EXPECT_EQ(health.FramesPerSecond(), 0.0);
    health.Update(3110 * kMs, {});
    EXPECT_EQ(health.FramesPerSecond(), 0.0);
}

} // namespace
