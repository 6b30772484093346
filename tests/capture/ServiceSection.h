#pragma once
// A frame section of the test's own (CTestSection) plus the capture status section that goes
// with its name: whatever the service under test created is unmapped and removed at the end.
#include "CaptureStatus.h"
#include "TestSection.h"

#include <sys/mman.h>

class CServiceSection : public CTestSection {
public:
    ~CServiceSection() {
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str()); // still this test's name here
    }
};
