#pragma once
// An I/O port space in memory: every address holds the byte last written to it, 0 at first.
#include "PortAccess.h"

#include <vector>

class CSimPortAccess : public CPortAccess {
public:
    CSimPortAccess() : m_bytes(0x10000 + 1, 0) {}

    bool Read16(std::uint16_t address, std::uint16_t* value) override {
        *value = static_cast<std::uint16_t>(m_bytes[address] | (m_bytes[address + 1u] << 8));
        return true;
    }
    bool Write16(std::uint16_t address, std::uint16_t value) override {
        m_bytes[address] = static_cast<unsigned char>(value & 0xFF);
        m_bytes[address + 1u] = static_cast<unsigned char>(value >> 8);
        return true;
    }

private:
    std::vector<unsigned char> m_bytes; // one spare byte for a 2-byte access at 0xFFFF
};
