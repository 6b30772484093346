#pragma once
// The part frames from the capture service's frame and status sections. The frame section is
// the one the station's frame feed maps; the status section is mapped here on first use.
#include "PartFrames.h"

#include <memory>

class CCaptureStatusReader;

class CSharedPartFrames : public CPartFrameSource {
public:
    CSharedPartFrames();
    ~CSharedPartFrames() override;
    SFrameMark Mark() override;
    bool Take(const SFrameMark& mark, std::int64_t deadlineNs, SPartFrames& frames) override;

private:
    std::unique_ptr<CCaptureStatusReader> m_pStatus; // mapped by Mark (GUI thread)
};
