#pragma once
// What one save of a teach page, the camera settings, the regions or the target opacity
// changed, key by key, as the station reports it upwards (teach record, plant messages).
#include <cstdint>
#include <string>
#include <vector>

struct STeachChange {
    std::string strFile;     // path relative to the application folder, e.g. "Prod/616405_001/ROI.ini"
    std::string strSection;
    std::string strKey;
    std::string strOldValue; // empty when the key did not exist (a revert removes it)
    std::string strNewValue;
};

struct STeachSave {
    std::int64_t nTimeMs = 0;   // wall clock, milliseconds since the epoch
    std::string strOperator;    // the logged-in operator; empty = nobody ("—" when shown)
    std::string strWhat;        // which save: "teach page 0", "camera settings", "regions", "opacity", "revert"
    std::vector<STeachChange> changes; // only keys whose value changed
};
