#pragma once
// The part log's writer: parts handed in from the GUI thread are written to Results.db on a
// thread of its own, in batched transactions. When the database cannot be written (disk full,
// file gone read-only) the parts wait in memory and the writer retries once a second; beyond
// kMaxPendingParts the oldest waiting parts are dropped and counted. Between batches it prunes
// old parts in small steps ([History] KeepDays, KeepParts).
//
// Add, the signals and the destructor belong to the thread that made the object (the GUI
// thread in the station). The destructor writes what is waiting, then stops the thread.
#include "InspectedPart.h"
#include "TeachChange.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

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

signals:
    // The writer could (true) or could not (false) write its last batch; dropped so far.
    void StateChanged(bool bWriting, qint64 nDropped);
    // A teach save was recorded (its id).
    void TeachSaveRecorded(qint64 id);

private:
    void Run();

    SPartLogOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<SInspectedPart> m_parts;
    std::deque<STeachSave> m_saves;
    bool m_bStop = false;
    bool m_bFailing = false;
    std::int64_t m_nWritten = 0;
    std::int64_t m_nDropped = 0;
    std::thread m_thread;
};
