#pragma once
// The part log and the teach record: SQLite file "Database/Results.db" below the application
// folder (WAL journal, synchronous=NORMAL, schema version in PRAGMA user_version).
//
// One object is one Qt SQL connection of its own name and belongs to the thread that opened it
// (the part log's writer thread, the history window's GUI thread, a statistics worker). Several
// objects on one file are fine: SQLite serialises the writers, readers see the last commit.
// Every call reports failure by its result; LastError says why.
#include "InspectedPart.h"
#include "TeachChange.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One part as the history window's table shows it.
struct SPartRow {
    std::int64_t nId = 0;
    std::int64_t nTimeMs = 0;
    std::string strOperator;
    std::string strTrigger;
    bool bPartOk = false;
    bool bPresent = true;
    bool bTimedOut = false;
    bool bCameraOk[3] = {true, true, true};
    bool bCameraInspected[3] = {false, false, false};
};

// One measured value of one item, with the limits that held then.
struct SItemValue {
    std::int64_t nPartId = 0;
    std::int64_t nTimeMs = 0;
    double dValue = 0;
    bool bHasMin = false;
    bool bHasMax = false;
    double dMin = 0;
    double dMax = 0;
    EItemVerdict eVerdict = EItemVerdict::kPass;
    std::string strReason; // why it could not be measured (kError); read by ForEachPart only
};

struct SItemName {
    int nItemId = 0;
    int nCamera = 0;
    std::string strName;
};

// One recorded save, as the teach record page lists it.
class CLimitSets;

struct STeachSaveRow {
    std::int64_t nId = 0;
    STeachSave save;
};

class CResultsDb {
public:
    // 1: parts and items; 2: adds the teach record and the item names; 3: the items refer to
    // their limits, stored once per change, instead of holding them.
    static constexpr int kSchemaVersion = 3;
    static constexpr const char* kFileName = "Results.db";

    CResultsDb();
    ~CResultsDb();
    CResultsDb(const CResultsDb&) = delete;
    CResultsDb& operator=(const CResultsDb&) = delete;

    // Application folder + "Database/Results.db"; empty when the application folder is unknown.
    static std::string DefaultPath();

    // Why the last Open failed.
    enum class EOpenFault {
        kNone,
        kDamaged, // no SQLite database, or one whose quick check fails
        kNewer,   // a schema newer than kSchemaVersion
        kOther,   // cannot be created, opened or brought up to date (see LastError)
    };

    // Opens (creating the folder and file when missing) and brings the schema to
    // kSchemaVersion; the file and its WAL and shared-memory files are made 0600 (the parts
    // name operators). With `check`, a quick check of the file's structure first. False for a
    // file that is no SQLite database, fails the check, is of a newer schema or cannot be
    // created; OpenFault says which.
    bool Open(const std::string& path, bool check = false);
    void Close();
    bool IsOpen() const;
    int SchemaVersion();
    QString LastError() const { return m_strError; }
    EOpenFault OpenFault() const { return m_eOpenFault; }
    // The last Open ran the quick check and the file passed it (whatever failed after).
    bool CheckPassed() const { return m_bCheckPassed; }

    // Moves a damaged file and its WAL and shared-memory files aside, beside it, under a name
    // with the time ("Results.db.damaged-20270104-081500"). The new name of the file, empty
    // when it could not be moved (`error` says why).
    static std::string MoveAside(const std::string& path, std::string* error = nullptr);

    // The parts in one transaction; all or none are stored.
    bool InsertParts(const std::vector<SInspectedPart>& parts);
    // Deletes at most maxParts of the oldest parts that are older than keepDays (counted from
    // nowMs) or beyond the newest keepParts. The number deleted, -1 on failure.
    int PruneStep(int keepDays, std::int64_t keepParts, std::int64_t nowMs, int maxParts);
    std::int64_t PartCount();

    // The products that have parts, and one product's item names (latest seen).
    std::vector<std::string> Products();
    std::vector<SItemName> ItemNames(const std::string& product);
    // The newest `count` values of one item, oldest first.
    std::vector<SItemValue> LatestValues(const std::string& product, int itemId, int count);
    // Values of one item in [fromMs, toMs], oldest first, passed to `each` (false stops); their
    // nTimeMs is left 0 (one pass over the item alone, for the statistics). `partsInRange`, when
    // given, gets the number of the product's parts in the range before the first value.
    bool ForEachValue(const std::string& product, int itemId, std::int64_t fromMs,
                      std::int64_t toMs, const std::function<bool(const SItemValue&)>& each,
                      std::int64_t* partsInRange = nullptr);
    std::int64_t CountParts(const std::string& product, std::int64_t fromMs, std::int64_t toMs);
    // The time of the product's oldest part; -1 when it has none.
    std::int64_t FirstPartMs(const std::string& product);
    // The newest `count` parts, newest first.
    std::vector<SPartRow> LatestParts(const std::string& product, int count);
    // Parts in [fromMs, toMs], oldest first, each with its items (by item id).
    bool ForEachPart(const std::string& product, std::int64_t fromMs, std::int64_t toMs,
                     const std::function<bool(const SPartRow&, const std::vector<SItemValue>&,
                                              const std::vector<int>&)>& each);

    // The teach record. RecordTeachSave returns the new save's id (0 on failure).
    std::int64_t RecordTeachSave(const STeachSave& save);
    std::vector<STeachSaveRow> TeachSaves(int count);
    bool TeachSaveById(std::int64_t id, STeachSave& save);

private:
    bool Exec(const QString& statement);
    bool Migrate();

    bool QuickCheck();

    QString m_strConnection;
    QString m_strError;
    EOpenFault m_eOpenFault = EOpenFault::kNone;
    bool m_bCheckPassed = false;
    std::unique_ptr<CLimitSets> m_pLimits;
};
