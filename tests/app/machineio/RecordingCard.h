#pragma once
// An output card for tests: records every call and answers with the statuses it is given.
#include "OutputCardDevice.h"

#include <string>
#include <vector>

class CRecordingCard : public COutputCardDevice {
public:
    std::int32_t Write(std::uint32_t word) override {
        m_calls.push_back("write " + std::to_string(word));
        return m_nWriteStatus;
    }
    std::int32_t Close() override {
        m_calls.push_back("close");
        return m_nCloseStatus;
    }
    std::optional<std::uint16_t> ReadInputs() override { return m_inputs; }

    std::vector<std::string> m_calls;
    std::int32_t m_nWriteStatus = kCardSuccess;
    std::int32_t m_nCloseStatus = kCardSuccess;
    std::optional<std::uint16_t> m_inputs = 0;
};
