#include "SimOutputCard.h"

#include "AtomicFile.h"

#include <cstdio>
#include <utility>

CSimOutputCard::CSimOutputCard(std::string strWordFile) : m_strWordFile(std::move(strWordFile)) {}

std::int32_t CSimOutputCard::Write(std::uint32_t word) {
    if (m_bClosed)
        return kCardFailure;
    // The file shows the outputs as they are now; waiting for the disk would hold every write
    // (and the inspection's output pulse) for milliseconds.
    if (!m_strWordFile.empty() &&
        !WriteFileAtomicallyUnsynced(m_strWordFile, FormatOutputWord(word)))
        return kCardFailure;
    return kCardSuccess;
}

std::int32_t CSimOutputCard::Close() {
    if (m_bClosed)
        return kCardFailure;
    m_bClosed = true;
    return kCardSuccess;
}

std::optional<std::uint16_t> CSimOutputCard::ReadInputs() {
    if (m_bClosed)
        return std::nullopt;
    return m_nInputs;
}

std::string FormatOutputWord(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X\n", static_cast<unsigned>(word));
    return text;
}
