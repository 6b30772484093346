#pragma once
// The part frames from the capture service's frame and status sections. The frame section is
// the station's one mapping, handed in; the status section is mapped here on first use. Mark
// on the GUI thread, Take on the inspection's worker.
#include "PartFrames.h"

#include <memory>

class CCaptureStatusReader;
class CFrameSectionMap;

class CSharedPartFrames : public CPartFrameSource {
public:
    // `section` must outlive the object.
    explicit CSharedPartFrames(const CFrameSectionMap& section);
    ~CSharedPartFrames() override;
    SFrameMark Mark() override;
    bool Take(const SFrameMark& mark, std::int64_t deadlineNs, SPartFrames& frames) override;

private:
    const CFrameSectionMap& m_section;
    std::unique_ptr<CCaptureStatusReader> m_pStatus; // mapped by Mark (GUI thread)
};
