/*
 * Reads and writes 16-bit port words through a file descriptor, with the port address as the file
 * offset. Open gives an object only when the file could be opened, and that object owns the
 * descriptor until its destructor closes it.
 */
#include "FilePortAccess.h"

#include "Diagnostics.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<CFilePortAccess> CFilePortAccess::Open(const std::string& path, bool create) {
    // The mode 0600 matters only when O_CREAT makes the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        Report("parallel port: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<CFilePortAccess>(new CFilePortAccess(fd, path));
}

CFilePortAccess::CFilePortAccess(int fd, std::string path)
    : m_nFd(fd), m_strPath(std::move(path)) {}

CFilePortAccess::~CFilePortAccess() {
    ::close(m_nFd);
}

bool CFilePortAccess::Read16(std::uint16_t address, std::uint16_t* value) {
    unsigned char bytes[2] = {0, 0};
    // A short read past the end of a stand-in file leaves the missing bytes 0.
    const ssize_t got = ::pread(m_nFd, bytes, 2, address);
    if (got < 0) {
        // Reads and writes share this flag, so after the first failure of either kind later ones
        // just return false, and a polled port does not flood the log.
        if (!m_bReported)
            Report("parallel port: cannot read %s at 0x%04X: %s\n", m_strPath.c_str(), address,
                   std::strerror(errno));
        m_bReported = true;
        return false;
    }
    *value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool CFilePortAccess::Write16(std::uint16_t address, std::uint16_t value) {
    // Low byte first, matching Read16: 0x1234 is stored as 0x34, 0x12.
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    if (::pwrite(m_nFd, bytes, 2, address) != 2) {
        if (!m_bReported)
            Report("parallel port: cannot write %s at 0x%04X: %s\n", m_strPath.c_str(), address,
                   std::strerror(errno));
        m_bReported = true;
        return false;
    }
    return true;
}
