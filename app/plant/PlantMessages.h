#pragma once
// The JSON payloads the station publishes under torvane/<station>/ (status, part, event), as
// docs/plant-messages.md describes them. Every payload carries "v" (kPlantMessageVersion), the
// station id and the time; part and event payloads carry "run" (the publisher's start, ms) and
// "seq" (counting from 1 within the run), so a reader can drop a message that came twice.
#include "InspectedPart.h"
#include "TeachChange.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPlantMessageVersion = 1;

struct SPlantCamera {
    std::string strName;  // "CCD1".."CCD3"
    std::string strState; // "live", "no_signal", "service_down"
    double dFps = 0;
};

struct SPlantStatus {
    std::string strVersion;  // the program's version
    std::string strLanguage; // "zh" or "en"
    std::string strProduct;
    std::string strOperator; // empty when nobody is logged in
    bool bInspecting = false;
    std::vector<SPlantCamera> cameras;
};

// Where a message stands in its run.
struct SPlantStamp {
    std::string strStation;
    std::int64_t nRunMs = 0;
    std::int64_t nSeq = 0;
    std::int64_t nTimeMs = 0;
};

std::string StatusMessage(const std::string& station, std::int64_t timeMs,
                          const SPlantStatus& status);
// The last will: the broker publishes it (retained) when the station's connection dies.
std::string OfflineMessage(const std::string& station);
std::string PartMessage(const SPlantStamp& stamp, const SInspectedPart& part);

// Event kinds and their fields (all strings or numbers) as name/value pairs.
struct SPlantField {
    std::string strName;
    std::string strText; // used when bNumber is false
    double dNumber = 0;
    bool bNumber = false;
};
std::string EventMessage(const SPlantStamp& stamp, const std::string& kind,
                         const std::vector<SPlantField>& fields = {});
std::string TeachSavedMessage(const SPlantStamp& stamp, const STeachSave& save);

const char* ItemVerdictName(EItemVerdict verdict);
