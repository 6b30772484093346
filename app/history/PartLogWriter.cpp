/*
 * Queues inspected parts and teach saves from callers and writes them to an SQLite log on one
 * background thread. Run takes a batch under m_mutex, writes it with the lock released, and puts
 * it back at the front of the queue when the write fails. The mutex guards the queues, counters
 * and failure state, which the getters read from other threads. Parts that outlive a run travel
 * through spill files: LoadSpill queues them ahead of new ones, and KeepWaitingParts saves what is
 * left once the thread has ended.
 */
#include "PartLogWriter.h"

#include "Diagnostics.h"
#include "OperatorMessage.h"
#include "PartSpill.h"
#include "ResultsDb.h"
#include "WriteProblem.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

CPartLogWriter::CPartLogWriter(SPartLogOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // A queued signal copies its argument through Qt's meta-type system, so StatusChanged can
    // reach a receiver on another thread only with this type registered.
    qRegisterMetaType<SPartLogStatus>("SPartLogStatus");
    // Started in the body, when the mutex, the queues and the other members are constructed,
    // because Run uses them at once.
    m_thread = std::thread([this] { Run(); });
}

CPartLogWriter::~CPartLogWriter() {
    {
        // Setting the flag under the mutex keeps the writer from missing it between testing its
        // wait condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // The join has to come before KeepWaitingParts: by then the last round has put back what it
    // could not write, and the thread no longer touches m_parts or m_spills.
    m_thread.join();
    KeepWaitingParts();
}

void CPartLogWriter::Add(const SInspectedPart& part) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parts.push_back(part);
    // With the default limit, part 200,001 pushes out the oldest one. The writer is not woken
    // here, so a part waits for the next timed round.
    if (m_parts.size() > m_options.nMaxPendingParts) {
        m_parts.pop_front();
        ++m_nDropped;
    }
}

void CPartLogWriter::AddTeachSave(const STeachSave& save) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_saves.push_back(save);
    }
    // A teach save ends the writer's wait early, even the one-second wait between retries.
    m_wake.notify_all();
}

std::int64_t CPartLogWriter::WrittenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nWritten;
}
std::int64_t CPartLogWriter::DroppedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDropped;
}
std::size_t CPartLogWriter::PendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parts.size();
}
bool CPartLogWriter::IsFailing() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFailing;
}

std::int64_t CPartLogWriter::KeptFromEarlierRun() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nKept;
}

SPartLogStatus CPartLogWriter::Status() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    SPartLogStatus status;
    // m_eState and m_strReason keep the last failure after the log has recovered, so they count
    // only while m_bFailing is set.
    status.eState = m_bFailing ? m_eState : EPartLogState::kWriting;
    status.nWaiting = static_cast<std::int64_t>(m_parts.size());
    status.nDropped = m_nDropped;
    status.strReason = m_bFailing ? m_strReason : std::string();
    status.strMovedAside = m_strMovedAside;
    return status;
}

QString CPartLogWriter::StatusMark(const SPartLogStatus& status) {
    switch (status.eState) {
    case EPartLogState::kWriting:
        break;
    case EPartLogState::kWaiting:
        return tr("LOG NOT WRITTEN");
    case EPartLogState::kFull:
        return tr("LOG FULL");
    case EPartLogState::kUnwritable:
        return tr("LOG UNWRITABLE");
    case EPartLogState::kDamaged:
        return tr("LOG DAMAGED");
    case EPartLogState::kNewer:
        return tr("LOG OF A NEWER VERSION");
    }
    return QString();
}

QString CPartLogWriter::StatusText(const SPartLogStatus& status) {
    if (!status.IsFailing()) {
        if (status.strMovedAside.empty())
            return tr("Part log: writing");
        const QString aside =
            QString::fromStdString(std::filesystem::path(status.strMovedAside).filename());
        return tr("Part log: writing a new file; the damaged one is %1").arg(aside);
    }
    // State kFull with 120 waiting and 3 dropped reads, untranslated, "LOG FULL: waiting 120
    // parts, dropped 3".
    QString text = tr("%1: waiting %2 parts").arg(StatusMark(status)).arg(status.nWaiting);
    if (status.nDropped > 0)
        text += tr(", dropped %1").arg(status.nDropped);
    const bool sayReason =
        status.eState == EPartLogState::kWaiting || status.eState == EPartLogState::kUnwritable;
    if (sayReason && !status.strReason.empty())
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(status.strReason));
    return text;
}

// A fault the database has diagnosed itself decides the state. Otherwise WriteProblem probes the
// file, and ENOSPC tells a full disk from other obstacles; when the probe returns 0, the state
// stays kWaiting with the database's own error text. Call it without m_mutex held, since it takes
// the lock at the end.
void CPartLogWriter::NoteFailure(const CResultsDb& db) {
    EPartLogState state = EPartLogState::kWaiting;
    std::string reason = db.LastError().toStdString();
    switch (db.OpenFault()) {
    case CResultsDb::EOpenFault::kNewer:
        state = EPartLogState::kNewer;
        break;
    case CResultsDb::EOpenFault::kDamaged:
        state = EPartLogState::kDamaged;
        break;
    case CResultsDb::EOpenFault::kNone:
    case CResultsDb::EOpenFault::kOther:
        if (const int problem = WriteProblem(m_options.strPath)) {
            state = problem == ENOSPC ? EPartLogState::kFull : EPartLogState::kUnwritable;
            reason = SystemErrorText(problem).toStdString();
        }
        break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eState = state;
    m_strReason = reason;
}

bool CPartLogWriter::OpenLog(CResultsDb& db, bool check) {
    const std::string& path = m_options.strPath;
    if (db.Open(path, check))
        return true;
    if (db.OpenFault() == CResultsDb::EOpenFault::kDamaged) {
        // Copied now, because the second Open below can overwrite the database's error text.
        const std::string why = db.LastError().toStdString();
        std::string error;
        const std::string aside = CResultsDb::MoveAside(path, &error);
        if (!aside.empty()) {
            Report("the part log %s is damaged (%s): it was moved to %s and a new one is "
                   "started\n",
                   path.c_str(), why.c_str(), aside.c_str());
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_strMovedAside = aside;
            }
            // The damaged file has left this path, so Open creates an empty one and there is
            // nothing to check.
            if (db.Open(path, false))
                return true;
        } else {
            // NoteFailure releases m_mutex before it returns, so the lock can be taken again here
            // to replace the reason with one that names both the damage and the failed move.
            NoteFailure(db);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strReason = why + "; it cannot be moved aside: " + error;
            return false;
        }
    }
    NoteFailure(db);
    return false;
}

void CPartLogWriter::LoadSpill() {
    std::vector<SInspectedPart> kept;
    // A part in two files (one that could not be removed at an earlier close) is taken once.
    std::set<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t>> seen;
    for (const std::string& spill : PartSpillPaths(m_options.strPath)) {
        std::error_code ec;
        if (!std::filesystem::exists(spill, ec))
            continue;
        int unreadable = 0;
        const std::vector<SInspectedPart> parts = ReadPartSpill(spill, &unreadable);
        std::size_t taken = 0;
        // Equal time, product and both frame numbers mark a part as already taken; emplace then
        // returns false in its second member.
        for (const SInspectedPart& part : parts)
            if (seen.emplace(part.nTimeMs, part.strProduct, part.nFrame[0], part.nFrame[1])
                    .second) {
                kept.push_back(part);
                ++taken;
            }
        Report("%zu parts of an earlier run that the part log could not take, kept in %s, are "
               "written now%s\n",
               taken, spill.c_str(),
               unreadable > 0
                   ? (" (" + std::to_string(unreadable) + " unreadable lines left out)").c_str()
                   : "");
        m_spills.push_back(spill);
    }
    if (m_spills.empty())
        return;
    // Two files may overlap in time, so the merged parts are sorted; the stable sort keeps the
    // file order of parts with equal times.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const SInspectedPart& a, const SInspectedPart& b) { return a.nTimeMs < b.nTimeMs; });
    std::lock_guard<std::mutex> lock(m_mutex);
    // These go ahead of anything Add has queued meanwhile. Run counts the kept parts down on the
    // assumption that they are at the front.
    m_parts.insert(m_parts.begin(), std::make_move_iterator(kept.begin()),
                   std::make_move_iterator(kept.end()));
    m_nKept = static_cast<std::int64_t>(kept.size());
    m_bSpillPending = true;
}

// Takes no lock, because KeepWaitingParts calls it with m_mutex held.
void CPartLogWriter::RemoveSpills() {
    for (const std::string& spill : m_spills) {
        std::error_code ec;
        std::filesystem::remove(spill, ec);
    }
    m_spills.clear();
}

void CPartLogWriter::KeepWaitingParts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nDropped > 0)
        Report("%lld parts were dropped while the part log %s could not be written\n",
               static_cast<long long>(m_nDropped), m_options.strPath.c_str());
    if (m_parts.empty()) {
        if (m_bSpillPending)
            RemoveSpills();
        return;
    }
    std::string errors;
    // The first path that can be written ends the loop; the collected errors are reported only
    // when none could be.
    for (const std::string& spill : PartSpillPaths(m_options.strPath)) {
        std::string error;
        if (!WritePartSpill(spill, m_parts, &error)) {
            errors += (errors.empty() ? "" : "; ") + spill + ": " + error;
            continue;
        }
        // The files loaded at the start are in this one now.
        m_spills.erase(std::remove(m_spills.begin(), m_spills.end(), spill), m_spills.end());
        // The file just written may be one that was loaded at the start. It has been taken out of
        // m_spills above, or this call would delete the parts saved a moment ago.
        RemoveSpills();
        Report("%zu parts could not be written to the part log %s (%s): they are kept in %s "
               "and written at the next start\n",
               m_parts.size(), m_options.strPath.c_str(), m_strReason.c_str(), spill.c_str());
        return;
    }
    Report("%zu parts could not be written to the part log %s (%s) nor kept (%s): they are "
           "lost\n",
           m_parts.size(), m_options.strPath.c_str(), m_strReason.c_str(), errors.c_str());
}

// Each round takes work under the lock, opens and writes without it, settles the counts under it
// again and then emits the signals. Holding m_mutex during the database calls would make Add wait
// for the disk.
void CPartLogWriter::Run() {
    using Clock = std::chrono::steady_clock;
    LoadSpill();
    CResultsDb db;
    bool opened = false;
    bool checkNext = true; // when the file is first opened, and after a failed write
    bool first = true;
    // Read without the lock, as only LoadSpill on this same thread writes m_nKept.
    std::int64_t keptLeft = m_nKept; // parts of the spill file not written yet
    auto nextPrune = Clock::now() + std::chrono::milliseconds(m_options.nPruneEveryMs);
    // Caps what one round takes: 12,000 waiting parts go out as 5,000, 5,000 and 2,000.
    constexpr std::size_t kBatchParts = 5'000;
    for (;;) {
        std::vector<SInspectedPart> batch;
        std::vector<STeachSave> saves;
        bool stop = false;
        bool failingBefore = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            failingBefore = m_bFailing;
            // The first round does not wait, so the file is opened at the start even when there
            // are no parts.
            const int waitMs = first ? 0 : m_bFailing ? 1000 : m_options.nBatchMs;
            m_wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return m_bStop || !m_saves.empty(); });
            stop = m_bStop;
            const std::size_t n = std::min(m_parts.size(), kBatchParts);
            batch.assign(std::make_move_iterator(m_parts.begin()),
                         std::make_move_iterator(m_parts.begin() + static_cast<long>(n)));
            m_parts.erase(m_parts.begin(), m_parts.begin() + static_cast<long>(n));
            // Saves are handed over once: one that cannot be recorded is reported below and not
            // queued again.
            saves.assign(m_saves.begin(), m_saves.end());
            m_saves.clear();
        }
        const bool work = !batch.empty() || !saves.empty();
        if (!opened && (work || first)) {
            opened = OpenLog(db, checkNext);
            if (db.CheckPassed())
                checkNext = false; // not again at every retry: the check reads the whole file
        }
        const bool tried = work || first;
        first = false;
        bool ok = opened;
        if (ok && !batch.empty()) {
            // The batch must come through a failed call intact, since it goes back into the queue
            // below.
            ok = db.InsertParts(batch);
            if (!ok) {
                NoteFailure(db);
                // Checked once after the write that failed, not at every retry.
                checkNext = checkNext || !failingBefore;
            }
        }
        std::vector<qint64> recorded;
        for (const STeachSave& save : saves) {
            const std::int64_t id = ok ? db.RecordTeachSave(save) : 0;
            if (id > 0)
                recorded.push_back(id);
            else
                Report("the teach record of \"%s\" could not be written\n", save.strWhat.c_str());
        }
        bool changed = false;
        bool spillDone = false;
        qint64 dropped = 0;
        SPartLogStatus status;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (ok) {
                m_nWritten += static_cast<std::int64_t>(batch.size());
                // Kept parts leave the queue first, so each written batch uses them up first: with
                // 7,000 kept, two full batches leave 2,000 and then 0.
                keptLeft -=
                    std::min<std::int64_t>(keptLeft, static_cast<std::int64_t>(batch.size()));
            } else if (!batch.empty()) {
                // Back to the front, in order; the oldest go when too many wait.
                m_parts.insert(m_parts.begin(), std::make_move_iterator(batch.begin()),
                               std::make_move_iterator(batch.end()));
                // Add may have filled the queue while the batch was out. The front holds the kept
                // parts, so a drop here lowers their count as well, down to 0.
                while (m_parts.size() > m_options.nMaxPendingParts) {
                    m_parts.pop_front();
                    ++m_nDropped;
                    keptLeft -= std::min<std::int64_t>(keptLeft, 1);
                }
            }
            const bool failing = !ok && tried;
            // A round that tried nothing leaves an earlier failure standing; only a successful
            // opening or write clears it.
            const bool nowFailing = failing || (m_bFailing && !ok);
            changed = nowFailing != m_bFailing;
            m_bFailing = nowFailing;
            dropped = m_nDropped;
            // The spill files stay until the last kept part is accounted for, so a crash before
            // that does not lose them.
            if (m_bSpillPending && keptLeft == 0 && ok) {
                m_bSpillPending = false;
                spillDone = true;
            }
        }
        if (spillDone)
            RemoveSpills();
        // Status() locks m_mutex itself and would deadlock inside the block above.
        status = Status();
        if (changed) {
            if (!ok)
                Report("the part log %s cannot be written (%s); parts wait in memory\n",
                       m_options.strPath.c_str(), status.strReason.c_str());
            else
                Report("the part log is written again (%lld parts dropped)\n",
                       static_cast<long long>(dropped));
            emit StateChanged(ok, dropped);
        }
        // While writing, the parts between two batches are no news.
        if (!status.IsFailing())
            status.nWaiting = 0;
        if (!m_bSentOnce || status != m_lastSent) {
            m_bSentOnce = true;
            m_lastSent = status;
            emit StatusChanged(status);
        }
        if (!ok && opened) {
            // A failed write may leave the connection unusable; open afresh next time.
            db.Close();
            opened = false;
        }
        for (qint64 id : recorded)
            emit TeachSaveRecorded(id);
        if (stop) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // After a stop the rounds follow each other without waiting until the queue is empty
            // or a round fails; the rest is left to KeepWaitingParts.
            if (m_parts.empty() || m_bFailing)
                break;
            continue;
        }
        // With the defaults this removes up to 2,000 parts every 10 seconds, or 12,000 a minute.
        // The steady clock spaces the steps whatever happens to the system time, while the age
        // limit needs the wall clock that part times are compared with.
        if (ok && opened && Clock::now() >= nextPrune) {
            nextPrune = Clock::now() + std::chrono::milliseconds(m_options.nPruneEveryMs);
            db.PruneStep(m_options.nKeepDays, m_options.nKeepParts,
                         QDateTime::currentMSecsSinceEpoch(), m_options.nPruneStepParts);
        }
    }
}
