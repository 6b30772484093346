/*
 * Keeps a copy of the output lines, changes it in memory and hands the whole word to the device,
 * whose status becomes the result. Inputs go the other way: RefreshInputs copies one sample into
 * flags that GetInputState reads without touching the device.
 */
#include "OutputCard.h"

#include "NoOutputCard.h"
#include "OutputCardOpen.h"

COutputCard::COutputCard() : COutputCard(OpenOutputCardDeviceFromSettings()) {}

COutputCard::COutputCard(std::unique_ptr<COutputCardDevice> device) : m_pDevice(std::move(device)) {
    // The methods below call m_pDevice unchecked, so a null device must be replaced here.
    if (!m_pDevice)
        m_pDevice = std::make_unique<CNoOutputCard>();
}

COutputCard::~COutputCard() = default;

bool COutputCard::SetOutputBit(int bit, bool on) {
    if (bit < 0 || bit > 15)
        return false;
    const std::uint32_t mask = 1u << bit;
    if (on)
        m_nOutputWord |= mask;
    else
        m_nOutputWord &= 0xFFFFu - mask;
    m_nLastStatus = m_pDevice->Write(m_nOutputWord);
    return m_nLastStatus == kCardSuccess;
}

bool COutputCard::SetOutputBits(std::uint16_t mask, std::uint16_t value) {
    // With the word 0x00F0, mask 0x0030 and value 0x0013, the kept part is 0x00C0 and the new part
    // 0x0010, so 0x00D0 is written.
    m_nOutputWord = (m_nOutputWord & ~std::uint32_t(mask) & 0xFFFFu) | (value & mask);
    m_nLastStatus = m_pDevice->Write(m_nOutputWord);
    return m_nLastStatus == kCardSuccess;
}

bool COutputCard::ResetAndClose() {
    m_nOutputWord = 0;
    m_nLastStatus = m_pDevice->Write(0);
    if (m_nLastStatus != kCardSuccess)
        return false;
    m_nLastStatus = m_pDevice->Close();
    return m_nLastStatus == kCardSuccess;
}

bool COutputCard::GetInputState(int n) const {
    if (n < 0 || n > 15)
        return false;
    return m_bInputs[n];
}

bool COutputCard::RefreshInputs() {
    const std::optional<std::uint16_t> inputs = m_pDevice->ReadInputs();
    if (!inputs)
        return false;
    for (int n = 0; n < 16; ++n)
        m_bInputs[n] = (*inputs >> n) & 1u;
    return true;
}
