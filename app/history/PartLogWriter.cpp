#include "PartLogWriter.h"

#include "Diagnostics.h"
#include "ResultsDb.h"

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <vector>

CPartLogWriter::CPartLogWriter(SPartLogOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    m_thread = std::thread([this] { Run(); });
}

CPartLogWriter::~CPartLogWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CPartLogWriter::Add(const SInspectedPart& part) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parts.push_back(part);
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

void CPartLogWriter::Run() {
    using Clock = std::chrono::steady_clock;
    CResultsDb db;
    bool opened = false;
    auto nextPrune = Clock::now() + std::chrono::milliseconds(m_options.nPruneEveryMs);
    constexpr std::size_t kBatchParts = 5'000;
    for (;;) {
        std::vector<SInspectedPart> batch;
        std::vector<STeachSave> saves;
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const int waitMs = m_bFailing ? 1000 : m_options.nBatchMs;
            m_wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return m_bStop || !m_saves.empty(); });
            stop = m_bStop;
            const std::size_t n = std::min(m_parts.size(), kBatchParts);
            batch.assign(std::make_move_iterator(m_parts.begin()),
                         std::make_move_iterator(m_parts.begin() + static_cast<long>(n)));
            m_parts.erase(m_parts.begin(), m_parts.begin() + static_cast<long>(n));
            saves.assign(m_saves.begin(), m_saves.end());
            m_saves.clear();
        }
        if (!opened && (!batch.empty() || !saves.empty()))
            opened = db.Open(m_options.strPath);
        bool ok = opened;
        if (ok && !batch.empty())
            ok = db.InsertParts(batch);
        std::vector<qint64> recorded;
        for (const STeachSave& save : saves) {
            const std::int64_t id = ok ? db.RecordTeachSave(save) : 0;
            if (id > 0)
                recorded.push_back(id);
            else
                Report("the teach record of \"%s\" could not be written\n", save.strWhat.c_str());
        }
        bool changed = false;
        qint64 dropped = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (ok) {
                m_nWritten += static_cast<std::int64_t>(batch.size());
            } else if (!batch.empty()) {
                // Back to the front, in order; the oldest go when too many wait.
                m_parts.insert(m_parts.begin(), std::make_move_iterator(batch.begin()),
                               std::make_move_iterator(batch.end()));
                while (m_parts.size() > m_options.nMaxPendingParts) {
                    m_parts.pop_front();
                    ++m_nDropped;
                }
            }
            const bool failing = !ok && (!batch.empty() || !saves.empty());
            const bool nowFailing = failing || (m_bFailing && !ok);
            changed = nowFailing != m_bFailing;
            m_bFailing = nowFailing;
            dropped = m_nDropped;
        }
        if (changed) {
            if (!ok)
                Report("the part log %s cannot be written (%s); parts wait in "
                       "memory\n",
                       m_options.strPath.c_str(), db.LastError().toLocal8Bit().constData());
            else
                Report("the part log is written again (%lld parts dropped)\n",
                       static_cast<long long>(dropped));
            emit StateChanged(ok, dropped);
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
            if (m_parts.empty() || m_bFailing)
                break;
            continue;
        }
        if (ok && opened && Clock::now() >= nextPrune) {
            nextPrune = Clock::now() + std::chrono::milliseconds(m_options.nPruneEveryMs);
            db.PruneStep(m_options.nKeepDays, m_options.nKeepParts,
                         QDateTime::currentMSecsSinceEpoch(), m_options.nPruneStepParts);
        }
    }
}
