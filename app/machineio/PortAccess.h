#pragma once
// Access to the PC's I/O ports, two bytes at a time (the byte at the address in the low half,
// the next address's byte in the high half). Backends: the kernel's /dev/port or a file image
// of the I/O space (CFilePortAccess), and an in-memory port (CSimPortAccess); made by
// OpenPortAccess. GUI thread only.
#include <cstdint>

class CPortAccess {
public:
    virtual ~CPortAccess() = default;
    // False when the port could not be read; value is then untouched.
    virtual bool Read16(std::uint16_t address, std::uint16_t* value) = 0;
    virtual bool Write16(std::uint16_t address, std::uint16_t value) = 0;
};
