// The monitor on a status section of the test's own, written here with the service's writer
// functions, and a fake clock.
#include "HealthMonitor.h"

#include "CaptureStatus.h"

#include "../../capture/TestSection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMs = 1000000;

class HealthMonitorTest : public ::testing::Test {
protected:
    void TearDown() override {
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str());
    }

    // A section as a running service leaves it: both slots live, one frame each.
    SCaptureStatus* WriteLiveSection() {
        SCaptureStatus* status = CreateCaptureStatus();
        if (status) {
            for (int slot = 0; slot < kCaptureStatusSlots; ++slot) {
                SetSlotState(*status, slot, ECaptureState::kLive);
                Publish(*status, slot);
            }
        }
        return status;
    }
    static void Publish(SCaptureStatus& status, int slot) {
        BeginSlotWrite(status, slot);
        EndSlotWrite(status, slot);
    }
    // One tick at `ms` on the fake clock; the service's heartbeat is fresh.
    void Tick(std::int64_t ms) {
        if (SCaptureStatus* status = GetWrittenCaptureStatus())
            Heartbeat(*status);
        m_nNowNs = ms * kMs;
        m_monitor.Poll();
    }

    CTestSection m_section;
    std::int64_t m_nNowNs = 0;
    CHealthMonitor m_monitor{[this] { return m_nNowNs; }};
};

TEST_F(HealthMonitorTest, LiveWhileFramesComeNoSignalAfterOneSecondLiveWithTheNextFrame) {
    SCaptureStatus* status = WriteLiveSection();
    ASSERT_NE(status, nullptr);
    Tick(0);
    Publish(*status, 0);
    Publish(*status, 1);
    Tick(10);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kLive);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kLive);

    // Only camera 2 goes on delivering.
    for (std::int64_t ms = 20; ms < 1010; ms += 10) {
        Publish(*status, 1);
        Tick(ms);
        ASSERT_EQ(m_monitor.Health(0), ESlotHealth::kLive) << ms;
    }
    Publish(*status, 1);
    Tick(1010);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kNoSignal);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kLive);
    EXPECT_EQ(m_monitor.FrameAgeMs(0), 1000);

    Publish(*status, 0);
    Tick(1020);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kLive);
    EXPECT_EQ(m_monitor.FrameAgeMs(0), 0);
}

TEST_F(HealthMonitorTest, StoppedSlotIsNoSignalEvenWhileItsCountMoves) {
    SCaptureStatus* status = WriteLiveSection();
    ASSERT_NE(status, nullptr);
    Tick(0);
    SetSlotState(*status, 1, ECaptureState::kStopped);
    Publish(*status, 0);
    Publish(*status, 1);
    Tick(10);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kLive);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kNoSignal);
}

TEST_F(HealthMonitorTest, MissingSectionIsServiceDownAndAFreshOneIsFoundLater) {
    Tick(0);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kServiceDown);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kServiceDown);
    EXPECT_FALSE(m_monitor.IsServiceUp());

    SCaptureStatus* status = WriteLiveSection();
    ASSERT_NE(status, nullptr);
    Tick(250); // the next look at the section
    Publish(*status, 0);
    Tick(260);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kLive);
}

TEST_F(HealthMonitorTest, SectionOfTheWrongSizeIsRefused) {
    const int fd = shm_open(GetCaptureStatusName().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kCaptureStatusBytes / 2), 0);
    close(fd);
    Tick(0);
    Tick(300);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kServiceDown);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kServiceDown);
}

TEST_F(HealthMonitorTest, SectionOfAServiceThatEndedIsServiceDown) {
    SCaptureStatus* status = WriteLiveSection();
    ASSERT_NE(status, nullptr);
    Tick(0);
    Publish(*status, 0);
    Tick(10);
    ASSERT_EQ(m_monitor.Health(0), ESlotHealth::kLive);

    // The section names a process that has ended.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    status->header.nServicePid = child;
    status->header.nServiceStartTicks = 0;
    Publish(*status, 0);
    Tick(300);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kServiceDown);
    EXPECT_EQ(m_monitor.FramesPerSecond(0), 0.0);
}

// The service that found no camera for a slot says so and ends; the watchdog starts it again
// every 2 s, and each new run says kOpening first.
TEST_F(HealthMonitorTest, NoCameraFoundOutlivesTheServiceAndItsRestartsUntilACameraIsLive) {
    SCaptureStatus* status = CreateCaptureStatus();
    ASSERT_NE(status, nullptr);
    SetSlotState(*status, 0, ECaptureState::kNoDevice);
    SetSlotState(*status, 1, ECaptureState::kNoDevice);
    Tick(0);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kNoCamera);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kNoCamera);

    const pid_t child = fork(); // the service has ended
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    status->header.nServicePid = child;
    status->header.nServiceStartTicks = 0;
    Tick(300);
    ASSERT_FALSE(m_monitor.IsServiceUp());
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kNoCamera);

    ReleaseCaptureStatus(); // a new run: kOpening, then a camera in slot 0 only
    status = CreateCaptureStatus();
    ASSERT_NE(status, nullptr);
    Tick(600);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kNoCamera);
    SetSlotState(*status, 0, ECaptureState::kLive);
    Publish(*status, 0);
    Tick(900);
    Publish(*status, 0);
    Tick(910);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kLive);
    EXPECT_EQ(m_monitor.Health(1), ESlotHealth::kNoCamera);

    // A camera that was found and then stops is no signal, not "no camera".
    SetSlotState(*status, 0, ECaptureState::kStopped);
    Tick(1200);
    EXPECT_EQ(m_monitor.Health(0), ESlotHealth::kNoSignal);
}

TEST_F(HealthMonitorTest, ABadSlotReadsAsServiceDown) {
    ASSERT_NE(WriteLiveSection(), nullptr);
    Tick(0);
    EXPECT_EQ(m_monitor.Health(-1), ESlotHealth::kServiceDown);
    EXPECT_EQ(m_monitor.Health(2), ESlotHealth::kServiceDown);
    EXPECT_EQ(m_monitor.FrameAgeMs(2), -1);
}

} // namespace
