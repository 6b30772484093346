/*
 * Turns each output word into kCardFailure; the flag set after the first report keeps later writes
 * silent.
 */
#include "NoOutputCard.h"

#include "Diagnostics.h"

std::int32_t CNoOutputCard::Write(std::uint32_t word) {
    if (!m_bReported) {
        Report("output card: no driver for the card on this system; output word 0x%04X not "
               "written\n",
               static_cast<unsigned>(word));
        m_bReported = true;
    }
    return kCardFailure;
}
