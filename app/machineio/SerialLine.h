#pragma once
// The station's serial line as the rest of the program sees it: one input (carrier detect) and
// received bytes that are thrown away. The program never sends. Backends: a real port
// (QtSerialLine) and a simulated line (SimSerialLine), both made by OpenSerialPort.

// GUI thread only.
class CSerialLine {
public:
    virtual ~CSerialLine() = default;
    virtual bool IsOpen() const = 0;
    // False while the line is not open or the device cannot report the signal.
    virtual bool IsCarrierHigh() = 0;
    // Reads and drops every byte received so far.
    virtual void DrainInput() = 0;
};
