#pragma once
// Serial line settings from section "RS232COM" of "setup.ini".
#include <string>

struct CSerialSettings {
    int m_nPortNo = 1; // -1: no serial port ("NONE", exactly)
    int m_nDataBits = 8;
    std::string m_strParity = "None";
    int m_nBitRate = 9600;
    int m_nStopBits = 1;
    int m_nLen = 5;
    std::string m_strDevice; // optional device path overriding the port number

    // Reads the keys in the order PortNo, BitRate, EOVer, Bits, EndBits, Len (then Device).
    void Read();
};
