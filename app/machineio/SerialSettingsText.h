#pragma once
// The serial settings as one text "rate,parity,data,stop" ("9600,n,8,1") and its parsing.
#include "SerialSettings.h"

#include <optional>
#include <string>

// Bit rate "%ld", a parity letter only for "None"/"Even" (first four characters) and "Odd"
// (first three), case-sensitive, then data bits and stop bits: the defaults give "9600,n,8,1",
// "odd" gives "9600,8,1".
std::string BuildSettingsString(const CSerialSettings& settings);

// The four line parameters of a settings text. m_cParity is 'n', 'e', 'o', or 0 when the text
// carries no parity letter (the line then runs without parity).
struct CLineParameters {
    long m_lBitRate = 9600;
    char m_cParity = 'n';
    int m_nDataBits = 8;
    int m_nStopBits = 1;
};

// Parses "rate,[letter,]data,stop". Text of another shape or values out of range (rate not
// positive, data bits outside 5..8, stop bits other than 1 or 2) give nullopt and, when error is
// given, a sentence saying what is wrong.
std::optional<CLineParameters> ParseSettingsString(const std::string& text,
                                                   std::string* error = nullptr);
