#pragma once
// The digital output card as the station sees it: sixteen output lines written as one word, a
// close, and sixteen input lines. Backends: a simulated card (CSimOutputCard, the default) and
// the "no card" backend (CNoOutputCard) for a station whose card has no driver; both are made
// by OpenOutputCardDevice. GUI thread only.
#include <cstdint>
#include <optional>

// Status of a card call: kCardSuccess, or any other value for a failure.
inline constexpr std::int32_t kCardSuccess = 0x400;
inline constexpr std::int32_t kCardFailure = 0x401;

class COutputCardDevice {
public:
    virtual ~COutputCardDevice() = default;
    // Puts the word on the output lines (bit n = line n).
    virtual std::int32_t Write(std::uint32_t word) = 0;
    virtual std::int32_t Close() = 0;
    // The input lines (bit n = line n); none when the card cannot be read.
    virtual std::optional<std::uint16_t> ReadInputs() = 0;
    // True for a card without hardware: its outputs drive nothing.
    virtual bool IsSimulated() const { return false; }
};
