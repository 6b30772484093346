#include "ParallelPort.h"

#include "PortAccessOpen.h"
#include "SetupFile.h"
#include "ValueForms.h"

namespace {

// The poll reads here whatever the configured base address is.
constexpr std::uint16_t kPollAddress = 0x378;

// Status pins in the 16-bit value read at the port (high byte: status register). Each pin is
// active at low level; the hardware inverts bit 7, so pin 11 is active when its bit is 1.
struct StatusPin {
    int pin;
    std::uint16_t mask;
    bool activeWhenSet;
};
constexpr StatusPin kStatusPins[] = {
    {10, 0x4000, false}, {11, 0x8000, true},  {12, 0x2000, false},
    {13, 0x1000, false}, {15, 0x0800, false},
};

} // namespace

CParallelPort::CParallelPort() = default;

CParallelPort::CParallelPort(std::unique_ptr<CPortAccess> access)
    : m_pAccess(std::move(access)), m_bAccessGiven(true) {}

CParallelPort::~CParallelPort() {
    WriteData(true);
}

void CParallelPort::ReadSettings() {
    m_nBaseAddress = ReadSettingHex16(setup::kPortAddress);
    m_nOverTime = static_cast<std::int32_t>(ToLong(ReadSetting(setup::kOverTime)));
    m_bApplyOverTime = ReadSettingFlagLower(setup::kIsApplyOverTime);
    for (int n = 0; n < kPinCount; ++n) {
        m_pins[n].m_strName = ReadSetting(setup::InPin(n));
        m_pins[n].m_bActive = false;
    }
    if (!m_bAccessGiven && !m_pAccess)
        m_pAccess = OpenPortAccess(ReadSetting(setup::kPortDevice));
}

void CParallelPort::PollInputs() {
    std::uint16_t value = 0;
    if (!m_pAccess || !m_pAccess->Read16(kPollAddress, &value))
        return;
    for (const StatusPin& status : kStatusPins)
        m_pins[status.pin].m_bActive = ((value & status.mask) != 0) == status.activeWhenSet;
}

void CParallelPort::WriteData(bool on) {
    if (m_pAccess)
        m_pAccess->Write16(m_nBaseAddress, on ? 0xFF : 0x00);
}

const InPin& CParallelPort::Pin(int n) const {
    static const InPin none;
    if (n < 0 || n >= kPinCount)
        return none;
    return m_pins[n];
}
