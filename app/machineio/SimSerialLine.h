#pragma once
// A serial line without hardware ("Device=sim:FILE"): carrier detect is high while FILE exists.
// Nothing is ever received.
#include "SerialLine.h"

#include <string>

class CSimSerialLine : public CSerialLine {
public:
    explicit CSimSerialLine(std::string strFlagFile);

    bool IsOpen() const override { return true; }
    bool IsCarrierHigh() override;
    void DrainInput() override {}

private:
    std::string m_strFlagFile;
};
