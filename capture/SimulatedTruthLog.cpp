/*
 * Appends one line per new part number to a file opened on first need. One mutex covers the number
 * check, the opening and the write, so cameras on several threads can share the object.
 */
#include "SimulatedTruthLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CSimulatedTruthLog::CSimulatedTruthLog(std::string path, std::FILE* diagnostics)
    : m_strPath(std::move(path)), m_pDiagnostics(diagnostics) {}

CSimulatedTruthLog::~CSimulatedTruthLog() {
    if (m_nFd >= 0) {
        close(m_nFd);
    }
}

void CSimulatedTruthLog::Record(const SPartTruth& truth, std::int64_t firstFrame) {
    if (m_strPath.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (truth.nNumber <= m_nLastNumber) {
        return;
    }
    // Marked before the write, so a part whose write fails is not tried again by another camera.
    m_nLastNumber = truth.nNumber;
    if (m_nFd < 0) {
        m_nFd = open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    const std::string line = FormatTruthJson(truth, firstFrame) + "\n";
    // A partial write counts as a failure too, and leads to the file being closed and reopened.
    if (m_nFd >= 0 && write(m_nFd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        return;
    }
    if (!m_bReported && m_pDiagnostics != nullptr) {
        std::fprintf(m_pDiagnostics, "Lensway: cannot append to the truth file %s: %s\n",
                     m_strPath.c_str(), std::strerror(errno));
        std::fflush(m_pDiagnostics);
    }
    m_bReported = true;
    if (m_nFd >= 0) {
        close(m_nFd); // opened again for the next part
        m_nFd = -1;
    }
}
