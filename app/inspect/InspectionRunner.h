#pragma once
// Runs one inspection at a time off the GUI thread: at a trigger it marks the frames, hands
// the product's input to its worker, which takes both cameras' first whole frames after the
// trigger and runs the engine, and reports the part back on the GUI thread. A part that has not
// come back within the time-out is reported as timed out (NG) at once; the late result is
// dropped. Triggers that come while one runs are counted and said on stderr, never queued.
// Trigger, the settings and the signal: GUI thread only.
#include "InspectedPart.h"
#include "InspectionTypes.h"
#include "PartFrames.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CInspectionRunner : public QObject {
    Q_OBJECT
public:
    using Engine = std::function<SInspectionResult(const SInspectionInput&)>;

    // `engine` runs on the worker thread (the library's Inspect when empty).
    explicit CInspectionRunner(std::unique_ptr<CPartFrameSource> frames, Engine engine = {},
                               QObject* parent = nullptr);
    // Stops and joins the worker (waits for an engine call that runs).
    ~CInspectionRunner() override;

    void SetTimeoutMs(int timeoutMs) { m_nTimeoutMs = timeoutMs; }

    // Starts an inspection of the part in place. `input` holds the product's items, regions
    // and pattern (ProductInspectionInput); `part` the time, product, operator and trigger.
    // False (counted, said on stderr) while one runs.
    bool Trigger(SInspectionInput input, SInspectedPart part);
    bool IsBusy() const { return m_bBusy; }
    // Triggers refused because one ran.
    std::int64_t OverlappedTriggers() const { return m_nOverlapped; }

signals:
    // A part was judged (or timed out); `result` holds what the engine measured (empty items
    // for a time-out), for drawing.
    void PartDone(const SInspectedPart& part, const SInspectionResult& result);

private:
    struct SJob {
        std::uint64_t nId = 0;
        SInspectionInput input;
        SFrameMark mark;
        std::int64_t nDeadlineNs = 0;
    };
    void WorkerLoop();
    void OnWorkerDone(std::uint64_t id, bool framesTaken, SPartFrames frames,
                      SInspectionResult result);
    void OnTimeout();

    std::unique_ptr<CPartFrameSource> m_pFrames;
    Engine m_engine;
    int m_nTimeoutMs = 500;
    QTimer m_timeout;

    // GUI thread state.
    bool m_bBusy = false;        // the worker has a job (even after its time-out was reported)
    bool m_bReported = false;    // the running job's part has been reported (time-out)
    std::uint64_t m_nJobId = 0;
    std::int64_t m_nTriggerNs = 0;
    std::int64_t m_nOverlapped = 0;
    SInspectedPart m_pending;    // the running job's part as far as the trigger filled it
    SInspectionInput m_pendingInput;

    // Shared with the worker under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<SJob> m_pJob;
    bool m_bStop = false;
    std::thread m_worker; // last: started once the rest exists
};
