#pragma once
// Gives one test a frame section of its own (tests run in parallel, and a station or Lensway
// may be running on the machine): sets TORVANE_FRAME_SECTION to a unique name for the scope,
// and unmaps and removes the section at the end.
#include "FrameSection.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class CTestSection {
public:
    CTestSection() {
        static std::atomic<int> s_nCounter{0};
        m_strName =
            "/torvane-test-frames-" + std::to_string(getpid()) + "-" + std::to_string(s_nCounter++);
        const char* previous = std::getenv("TORVANE_FRAME_SECTION");
        m_bHadPrevious = previous != nullptr;
        m_strPrevious = previous ? previous : "";
        setenv("TORVANE_FRAME_SECTION", m_strName.c_str(), 1);
    }
    ~CTestSection() {
        UnmapFrameSection();
        shm_unlink(m_strName.c_str());
        std::error_code ec;
        std::filesystem::remove(ShmPath(), ec); // a blocking folder some tests leave
        if (m_bHadPrevious) {
            setenv("TORVANE_FRAME_SECTION", m_strPrevious.c_str(), 1);
        } else {
            unsetenv("TORVANE_FRAME_SECTION");
        }
    }
    CTestSection(const CTestSection&) = delete;
    CTestSection& operator=(const CTestSection&) = delete;

    const std::string& Name() const { return m_strName; }
    // Where Linux keeps the section's name.
    std::string ShmPath() const { return "/dev/shm" + m_strName; }
    // Makes every mapping of this section fail: a folder takes its name.
    bool Block() const { return std::filesystem::create_directory(ShmPath()); }

private:
    std::string m_strName;
    std::string m_strPrevious;
    bool m_bHadPrevious = false;
};
