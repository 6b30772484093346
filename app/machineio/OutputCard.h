#pragma once
// The sixteen output lines of the station's output card, held as one word that is written
// whole whenever one line changes, and the card's sixteen input flags. GUI thread only.
#include "OutputCardDevice.h"

#include <array>
#include <cstdint>
#include <memory>

class COutputCard {
public:
    // Opens the card that "[OutputCard] Device" of "setup.ini" names (see OutputCardOpen.h).
    COutputCard();
    // Takes the given card; null gives a card on which every call fails.
    explicit COutputCard(std::unique_ptr<COutputCardDevice> device);
    ~COutputCard();

    // Switches line bit (0..15) and writes the whole word; true when the card accepted it.
    // The word keeps its new value even when the write fails. Switching off masks the word to
    // 16 bits. A bit outside 0..15 changes nothing and gives false.
    bool SetOutputBit(int bit, bool on);
    // Sets the lines of `mask` to those of `value` and writes the word once; the other lines
    // keep their state. True when the card accepted it.
    bool SetOutputBits(std::uint16_t mask, std::uint16_t value);
    // Writes 0 and, only when that succeeded, closes the card; true when both succeeded.
    bool ResetAndClose();
    // The input flag of line n (0..15); false for any other n.
    bool GetInputState(int n) const;
    // Reads the card's input lines into the flags; false (flags kept) when it cannot.
    bool RefreshInputs();

    // True when the card is a simulation (its outputs drive nothing).
    bool IsSimulated() const { return m_pDevice && m_pDevice->IsSimulated(); }

    std::uint32_t OutputWord() const { return m_nOutputWord; }
    std::int32_t LastStatus() const { return m_nLastStatus; }

private:
    std::uint32_t m_nOutputWord = 0;
    std::int32_t m_nLastStatus = 0;
    std::unique_ptr<COutputCardDevice> m_pDevice;
    std::array<bool, 16> m_bInputs{};
};
