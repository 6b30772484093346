#pragma once
// The station's parallel port: its base address, a named pin table, a time-out setting (held,
// not acted on), a poll of the status input lines and the write of the data register. The
// object writes 0xFF to the data register when it is destroyed. GUI thread only.
#include "PortAccess.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct InPin {
    bool m_bActive = false; // the pin is at low level
    std::string m_strName;
};

class CParallelPort {
public:
    static constexpr std::uint16_t kDefaultAddress = 0x378;
    static constexpr int kPinCount = 18;

    // No port access until ReadSettings opens the one the settings name.
    CParallelPort();
    // Uses the given access; ReadSettings then keeps it. Null: no access at all.
    explicit CParallelPort(std::unique_ptr<CPortAccess> access);
    // Drives all eight data lines high (WriteData(true)).
    ~CParallelPort();

    // Reads PortAddress, Communication and InPortDef of "setup.ini"; every pin becomes
    // inactive. Opens the port access of "[PortAddress] Device" unless one was given.
    void ReadSettings();
    // Samples the status pins 10, 11, 12, 13 and 15 at the fixed address 0x378 and sets their
    // active flags. Without access the flags stay as they are.
    void PollInputs();
    // Writes 0xFF (on) or 0x00 as a 2-byte write at the base address. No effect without access.
    void WriteData(bool on);

    std::uint16_t BaseAddress() const { return m_nBaseAddress; }
    // Pin 0..17; any other number gives an inactive pin without a name.
    const InPin& Pin(int n) const;
    std::int32_t OverTime() const { return m_nOverTime; }
    bool IsApplyOverTime() const { return m_bApplyOverTime; }

private:
    std::uint16_t m_nBaseAddress = kDefaultAddress;
    std::array<InPin, kPinCount> m_pins{};
    std::int32_t m_nOverTime = 6000;
    bool m_bApplyOverTime = true;
    std::unique_ptr<CPortAccess> m_pAccess;
    bool m_bAccessGiven = false;
};
