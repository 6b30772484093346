#pragma once
// A real serial device through QSerialPort, opened read-only: received bytes are read as they
// arrive and dropped; carrier detect comes from the modem status lines.
#include "SerialLine.h"
#include "SerialSettingsText.h"

#include <memory>
#include <string>

class QSerialPort;
class QString;

// GUI thread only (the port's notifications arrive on the thread that opened it).
class CQtSerialLine : public CSerialLine {
public:
    // Opens device with the line parameters and empties what it received before. Null and a
    // diagnostic on standard error when the device cannot be opened or refuses the parameters;
    // `why` (may be null) then gets the reason as the operator reads it ("permission denied").
    static std::unique_ptr<CQtSerialLine> Open(const std::string& device,
                                               const CLineParameters& line, QString* why = nullptr);
    ~CQtSerialLine() override;
    CQtSerialLine(const CQtSerialLine&) = delete;
    CQtSerialLine& operator=(const CQtSerialLine&) = delete;

    // False also after the device went away (unplugged, hung up); the port is then closed.
    bool IsOpen() const override;
    bool IsCarrierHigh() override;
    void DrainInput() override;

    // Bytes received and dropped since opening.
    long long DroppedByteCount() const { return m_nDroppedBytes; }

private:
    CQtSerialLine(std::unique_ptr<QSerialPort> pPort, std::string strDevice);

    std::unique_ptr<QSerialPort> m_pPort;
    std::string m_strDevice;
    long long m_nDroppedBytes = 0;
    bool m_bCarrierErrorReported = false;
};
