#pragma once
// The part log's writer: parts handed in from the GUI thread are written to Results.db on a
// thread of its own, in batched transactions. When the database cannot be written (disk full,
// file gone read-only, a file of a newer version) the parts wait in memory and the writer
// retries once a second; beyond kMaxPendingParts the oldest waiting parts are dropped and
// counted. Between batches it prunes old parts in small steps ([History] KeepDays, KeepParts).
//
// The file gets a quick check when it is opened and again after a failed write; a damaged file
// is moved aside (its new name said in the log and in the status) and a new one started.
// Parts still waiting at the end are kept in a file beside the log (PartSpill.h) and said in
// the log; the next writer on that file loads them first and writes them.
//
// Add, the signals and the destructor belong to the thread that made the object (the GUI
// thread in the station). The destructor writes what is waiting, then stops the thread.
#include "InspectedPart.h"
#include "PartLogStatus.h"
#include "TeachChange.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SPartLogOptions {
    std::string strPath; // the database file
    int nKeepDays = 90;
    std::int64_t nKeepParts = 5'000'000;
    int nBatchMs = 200; // longest wait before waiting parts are written
    int nPruneEveryMs = 10'000;
    int nPruneStepParts = 2'000;
    std::size_t nMaxPendingParts = 200'000;
};

class CPartLogWriter : public QObject {
    Q_OBJECT
public:
    explicit CPartLogWriter(SPartLogOptions options, QObject* parent = nullptr);
    ~CPartLogWriter() override;

    // Queues the part; never blocks on the database.
    void Add(const SInspectedPart& part);
    // Records the save on the writer's thread (after the parts queued before it).
    void AddTeachSave(const STeachSave& save);

    // Parts written, dropped, waiting so far (any thread).
    std::int64_t WrittenCount() const;
    std::int64_t DroppedCount() const;
    std::size_t PendingCount() const;
    bool IsFailing() const;
    SPartLogStatus Status() const;
    // Parts of an earlier run loaded from the spill file at the start.
    std::int64_t KeptFromEarlierRun() const;

    // The status as the operator reads it ("Part log: writing", "LOG FULL: 120 parts wait").
    static QString StatusText(const SPartLogStatus& status);
    // The short mark of a failing log ("LOG FULL", "LOG DAMAGED" ...).
    static QString StatusMark(const SPartLogStatus& status);

signals:
    // The writer could (true) or could not (false) write its last batch; dropped so far.
    void StateChanged(bool bWriting, qint64 nDropped);
    // The status changed (its state, a reason, the parts waiting or dropped); at most about
    // once a second while parts wait.
    void StatusChanged(const SPartLogStatus& status);
    // A teach save was recorded (its id).
    void TeachSaveRecorded(qint64 id);

private:
    void Run();
    // Opens the file (a quick check first when `check`); a damaged file is moved aside and a
    // new one opened. Sets the failure state on the way.
    bool OpenLog(class CResultsDb& db, bool check);
    // The failure state of the last failed open or write, from the database and the file.
    void NoteFailure(const class CResultsDb& db);
    void LoadSpill();
    void RemoveSpills();
    void KeepWaitingParts();

    SPartLogOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<SInspectedPart> m_parts;
    std::deque<STeachSave> m_saves;
    bool m_bStop = false;
    bool m_bFailing = false;
    std::int64_t m_nWritten = 0;
    std::int64_t m_nDropped = 0;
    std::int64_t m_nKept = 0;
    bool m_bSpillPending = false;      // the spill files still hold parts not yet written
    std::vector<std::string> m_spills; // the spill files loaded at the start
    // The writer thread's view of the failure (under m_mutex for Status()).
    EPartLogState m_eState = EPartLogState::kWriting;
    std::string m_strReason;
    std::string m_strMovedAside;
    SPartLogStatus m_lastSent;
    bool m_bSentOnce = false;
    std::thread m_thread;
};
