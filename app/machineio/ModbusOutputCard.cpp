/*
 * Turns the state of a shared Modbus link into output card statuses: each call checks the pointer
 * first, so after Close has dropped it every later call fails.
 */
#include "ModbusOutputCard.h"

#include "ModbusLink.h"

#include <utility>

namespace {
constexpr int kCloseWaitMs = 1000;
}

CModbusOutputCard::CModbusOutputCard(std::shared_ptr<CModbusLink> link)
    : m_pLink(std::move(link)) {}

std::int32_t CModbusOutputCard::Write(std::uint32_t word) {
    if (!m_pLink)
        return kCardFailure;
    // Stored before the connection check, so the link gets the word even when this call returns
    // failure.
    m_pLink->SetOutputWord(word);
    return m_pLink->IsConnected() ? kCardSuccess : kCardFailure;
}

std::int32_t CModbusOutputCard::Close() {
    if (!m_pLink)
        return kCardFailure;
    const bool written = m_pLink->IsConnected() && m_pLink->WaitWritten(kCloseWaitMs);
    m_pLink.reset();
    return written ? kCardSuccess : kCardFailure;
}

std::optional<std::uint16_t> CModbusOutputCard::ReadInputs() {
    if (!m_pLink || !m_pLink->IsConnected())
        return std::nullopt;
    return m_pLink->Inputs();
}
