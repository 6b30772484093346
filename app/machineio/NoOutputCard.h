#pragma once
// The backend for a real card ("Device=card"): this system has no driver for the station's
// output card, so every call fails, and the first write says so on standard error.
#include "OutputCardDevice.h"

class CNoOutputCard : public COutputCardDevice {
public:
    std::int32_t Write(std::uint32_t word) override;
    std::int32_t Close() override { return kCardFailure; }
    std::optional<std::uint16_t> ReadInputs() override { return std::nullopt; }

private:
    bool m_bReported = false;
};
