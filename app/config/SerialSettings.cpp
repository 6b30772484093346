/*
 * Fills the serial line settings from "setup.ini", key by key, turning the port text "NONE" into
 * -1 and parsing other port text as a number.
 */
#include "SerialSettings.h"

#include "SetupFile.h"
#include "ValueForms.h"

void CSerialSettings::Read() {
    const std::string port = ReadSetting(setup::kPortNo);
    m_nPortNo = port == "NONE" ? -1 : ToInteger(port);
    m_nBitRate = ReadSettingInteger(setup::kBitRate);
    m_strParity = ReadSetting(setup::kParity);
    m_nDataBits = ReadSettingInteger(setup::kDataBits);
    m_nStopBits = ReadSettingInteger(setup::kStopBits);
    m_nLen = ReadSettingInteger(setup::kLen);
    m_strDevice = ReadSetting(setup::kSerialDevice, DataFolder::Keep);
}
