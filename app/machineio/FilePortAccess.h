#pragma once
// Port access through a file whose byte at offset A is I/O port A: the kernel's /dev/port, or
// a regular file that stands in for it ("Device=sim:FILE"; bytes never written read as 0).
#include "PortAccess.h"

#include <memory>
#include <string>

class CFilePortAccess : public CPortAccess {
public:
    // Opens the file read-write (create: make a missing regular file). Null when it cannot be
    // opened; the reason goes to standard error.
    static std::unique_ptr<CFilePortAccess> Open(const std::string& path, bool create);
    ~CFilePortAccess() override;

    bool Read16(std::uint16_t address, std::uint16_t* value) override;
    bool Write16(std::uint16_t address, std::uint16_t value) override;

private:
    CFilePortAccess(int fd, std::string path);
    int m_nFd;
    std::string m_strPath;
    bool m_bReported = false;
};
