#pragma once
// What the part log's writer is doing, as the status strip, the results view's mark, the close
// and the plant link tell it. A plain value.
#include <QMetaType>
#include <cstdint>
#include <string>

enum class EPartLogState {
    kWriting,    // parts are written as they come
    kWaiting,    // the last write failed for another reason (strReason); parts wait in memory
    kFull,       // the disk is full; parts wait in memory
    kUnwritable, // read-only file system or no permission (strReason); parts wait in memory
    kDamaged,    // the file is damaged and could not be moved aside; parts wait in memory
    kNewer,      // the file is of a newer version than this station's; parts wait in memory
};

struct SPartLogStatus {
    EPartLogState eState = EPartLogState::kWriting;
    std::int64_t nWaiting = 0; // parts in memory, not written yet
    std::int64_t nDropped = 0; // parts dropped since the start (too many waited)
    std::string strReason;     // the system's or the database's words for the failure
    std::string strMovedAside; // a damaged file moved aside during this run, its new name

    bool IsFailing() const { return eState != EPartLogState::kWriting; }
    bool operator==(const SPartLogStatus& o) const {
        return eState == o.eState && nWaiting == o.nWaiting && nDropped == o.nDropped &&
               strReason == o.strReason && strMovedAside == o.strMovedAside;
    }
    bool operator!=(const SPartLogStatus& o) const { return !(*this == o); }
};

// The state's name in plant messages and the log: "writing", "waiting", "full", "unwritable",
// "damaged", "newer_version".
inline const char* PartLogStateName(EPartLogState state) {
    switch (state) {
    case EPartLogState::kWriting:
        return "writing";
    case EPartLogState::kWaiting:
        return "waiting";
    case EPartLogState::kFull:
        return "full";
    case EPartLogState::kUnwritable:
        return "unwritable";
    case EPartLogState::kDamaged:
        return "damaged";
    case EPartLogState::kNewer:
        return "newer_version";
    }
    return "waiting";
}

Q_DECLARE_METATYPE(SPartLogStatus)
