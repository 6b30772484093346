#pragma once
// The demo's CGrablet: counts frames. OnFrame runs on the kit's capture threads, so it only
// touches an atomic counter.
#include "Grablet.h"

#include <atomic>

class CDemoGrabber : public CGrablet {
public:
    ~CDemoGrabber() override { SnapEx(0); } // before the counter goes away
    void OnFrame() override { ++m_nFrames; }
    int Frames() const { return m_nFrames; }

private:
    std::atomic<int> m_nFrames{0};
};
