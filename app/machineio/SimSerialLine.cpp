/*
 * Each carrier query checks the file system afresh, and an error there reads as low.
 */
#include "SimSerialLine.h"

#include <filesystem>
#include <utility>

CSimSerialLine::CSimSerialLine(std::string strFlagFile) : m_strFlagFile(std::move(strFlagFile)) {}

bool CSimSerialLine::IsCarrierHigh() {
    std::error_code ec;
    return std::filesystem::exists(m_strFlagFile, ec);
}
