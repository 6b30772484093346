/*
 * Carries one inspection at a time from the GUI thread to a worker thread and back. Trigger fills
 * a job and wakes WorkerLoop, which takes the frames, runs the engine and posts the outcome to
 * OnWorkerDone on the GUI thread. A timer runs alongside, and whichever of OnTimeout and
 * OnWorkerDone comes first reports the part. Only the job slot and the stop flag are shared under
 * the mutex; the busy and reported flags belong to the GUI thread.
 */
#include "InspectionRunner.h"

#include "CaptureStatus.h"
#include "Diagnostics.h"
#include "Inspection.h"
#include "PartReport.h"

#include <cstdio>
#include <exception>
#include <string>

CInspectionRunner::CInspectionRunner(std::unique_ptr<CPartFrameSource> frames, Engine engine,
                                     QObject* parent)
    : QObject(parent), m_pFrames(std::move(frames)), m_engine(std::move(engine)) {
    if (!m_engine)
        m_engine = [](const SInspectionInput& input) { return Inspect(input); };
    m_timeout.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent, which is 25 ms on a 500 ms
    // time-out.
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &CInspectionRunner::OnTimeout);
    m_worker = std::thread([this] { WorkerLoop(); });
}

CInspectionRunner::~CInspectionRunner() {
    {
        // Setting the flag under the lock keeps the worker from missing it between its check and
        // its wait. The join must finish before the members the worker uses are destroyed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

bool CInspectionRunner::Trigger(SInspectionInput input, SInspectedPart part) {
    if (m_bBusy) {
        ++m_nOverlapped;
        Report("inspection trigger (%s) while one runs: not inspected "
               "(%lld so far)\n",
               part.strTrigger.c_str(), static_cast<long long>(m_nOverlapped));
        return false;
    }
    m_bBusy = true;
    m_bReported = false;
    m_nTriggerNs = CaptureClockNs();
    auto job = std::make_unique<SJob>();
    job->nId = ++m_nJobId;
    job->mark = m_pFrames->Mark();
    // Widened before multiplying: 3000 ms is 3000000000 ns, more than a 32-bit int holds.
    job->nDeadlineNs = m_nTriggerNs + std::int64_t(m_nTimeoutMs) * 1000000;
    job->input = input; // the worker's copy shares the pattern's pixels, which nobody writes
    m_pendingInput = std::move(input);
    m_pending = std::move(part);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pJob = std::move(job);
    }
    m_wake.notify_all();
    m_timeout.start(m_nTimeoutMs);
    return true;
}

void CInspectionRunner::WorkerLoop() {
    for (;;) {
        std::unique_ptr<SJob> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate covers spurious wake-ups and a job set before the wait began. A stop
            // wins over a job not yet taken.
            m_wake.wait(lock, [this] { return m_bStop || m_pJob; });
            if (m_bStop)
                return;
            job = std::move(m_pJob);
        }
        SPartFrames frames;
        const bool taken = m_pFrames->Take(job->mark, job->nDeadlineNs, frames);
        SInspectionResult result;
        if (taken) {
            job->input.headFrame = frames.frame[0];
            job->input.sideFrame = frames.frame[1];
            // The engine promises not to throw; should one (or a substitute engine) do so, the
            // part gets error verdicts and the station goes on.
            try {
                result = m_engine(job->input);
            } catch (const std::exception& e) {
                result =
                    FailedInspection(job->input, std::string("inspection failed: ") + e.what());
            } catch (...) {
                result = FailedInspection(job->input, "inspection failed");
            }
        }
        // The worker touches no GUI state; the queued call runs OnWorkerDone in this object's
        // thread, with the job's id to match it to its trigger.
        QMetaObject::invokeMethod(
            this,
            [this, id = job->nId, taken, frames = std::move(frames), result = std::move(result)] {
                OnWorkerDone(id, taken, frames, result);
            },
            Qt::QueuedConnection);
    }
}

void CInspectionRunner::OnWorkerDone(std::uint64_t id, bool framesTaken, SPartFrames frames,
                                     SInspectionResult result) {
    if (id != m_nJobId || !m_bBusy)
        return;
    // Cleared before any signal goes out, so a slot of PartDone may call Trigger again at once.
    m_bBusy = false;
    m_timeout.stop();
    if (m_bReported)
        return; // reported as timed out already
    const std::int64_t elapsedNs = CaptureClockNs() - m_nTriggerNs;
    SInspectedPart part = std::move(m_pending);
    for (int slot = 0; slot < 2; ++slot) {
        part.nFrame[slot] = frames.nFrame[slot];
        part.nPartNumber[slot] = frames.nPartNumber[slot];
    }
    // The queued result can be handled before an overdue timer fires, so the time is checked here
    // too: with a limit of 500 ms, a result arriving at 501 ms still counts as timed out.
    if (!framesTaken || elapsedNs > std::int64_t(m_nTimeoutMs) * 1000000) {
        FillTimedOutPart(m_pendingInput, part);
        part.dInspectMs = framesTaken ? result.dElapsedMs : 0.0;
        emit PartDone(part, SInspectionResult());
        return;
    }
    FillInspectedPart(m_pendingInput, result, part);
    emit PartDone(part, result);
}

void CInspectionRunner::OnTimeout() {
    if (!m_bBusy || m_bReported)
        return;
    // m_bBusy stays set because the worker still has the job; new triggers are refused until
    // OnWorkerDone clears it and drops the late result.
    m_bReported = true;
    SInspectedPart part = m_pending;
    FillTimedOutPart(m_pendingInput, part);
    Report("inspection (%s) not finished after %d ms: timed out\n", part.strTrigger.c_str(),
           m_nTimeoutMs);
    emit PartDone(part, SInspectionResult());
}
