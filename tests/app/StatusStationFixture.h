#pragma once
// A running station beside a status section written here with the capture service's own writer
// functions; the frame tick is stopped, so the test runs every transfer itself.
#include "StationFixture.h"

#include "CaptureStatus.h"
#include "FrameSection.h"
#include "TimerTable.h"
#include "TorvaneView.h"

#include <sys/mman.h>

class StatusStationTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        m_status = CreateCaptureStatus();
        ASSERT_NE(m_status, nullptr);
        Start(true);
        m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerFrames);
        ASSERT_NE(GetFrameSlot(0), nullptr);
    }
    void TearDown() override {
        StationTest::TearDown();
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str());
    }

    SCaptureStatus* m_status = nullptr;
};
