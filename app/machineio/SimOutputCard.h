#pragma once
// An output card without hardware. Every write succeeds while the card is open; with a file
// ("Device=sim:FILE") each written word also replaces that file atomically (not flushed to the
// disk) as one line of text ("0x0028\n"), and a write whose file cannot be written fails.
// After Close every call fails. Its inputs are all off unless SetInputs says otherwise.
#include "OutputCardDevice.h"

#include <string>

class CSimOutputCard : public COutputCardDevice {
public:
    // strWordFile: absolute path of the file that shows the outputs, or "" for none.
    explicit CSimOutputCard(std::string strWordFile = std::string());

    std::int32_t Write(std::uint32_t word) override;
    std::int32_t Close() override;
    std::optional<std::uint16_t> ReadInputs() override;
    bool IsSimulated() const override { return true; }

    void SetInputs(std::uint16_t inputs) { m_nInputs = inputs; }

private:
    std::string m_strWordFile;
    std::uint16_t m_nInputs = 0;
    bool m_bClosed = false;
};

// The text a word file holds: "0x" and at least four upper-case hex digits, then a newline.
std::string FormatOutputWord(std::uint32_t word);
