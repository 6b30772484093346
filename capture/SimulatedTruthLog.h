#pragma once
// The truth file of the simulated cameras: one JSON line per part (SimulatedPart.h,
// FormatTruthJson), appended when the part's first frame is rendered by any of the cameras and
// before that frame is handed on, so a reader who sees a part number in the capture status
// finds its line. Shared by the cameras of one source; any thread.
#include "SimulatedPart.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class CSimulatedTruthLog {
public:
    // `path` empty = no file. Nothing is opened until the first part.
    explicit CSimulatedTruthLog(std::string path, std::FILE* diagnostics = stderr);
    ~CSimulatedTruthLog();
    CSimulatedTruthLog(const CSimulatedTruthLog&) = delete;
    CSimulatedTruthLog& operator=(const CSimulatedTruthLog&) = delete;

    // Appends the part's line unless a part of this number or later was written already (the
    // cameras show the same sequence; the first to reach a part writes it). Each line goes out
    // in one write, so lines never interleave. A file that cannot be opened or written is
    // reported once on `diagnostics` and tried again for the next part; the cameras go on.
    void Record(const SPartTruth& truth, std::int64_t firstFrame);

private:
    std::string m_strPath;
    std::FILE* m_pDiagnostics;
    std::mutex m_lock;
    int m_nFd = -1;
    std::int64_t m_nLastNumber = 0;
    bool m_bReported = false;
};
