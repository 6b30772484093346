#pragma once
// The station's link to one remote I/O module over Modbus TCP, on a thread of its own (the
// library's calls block for up to the response time-out, so none of them runs on the GUI
// thread). It writes the output word to the module's coils whenever it changes, reads the
// watched discrete inputs every PollMs and reports their rising edges, and reconnects after a
// loss; on every (re)connection it writes the latest word again, so a verdict given while the
// link was down still reaches the machine, and says how many words it could not deliver (a
// pulse that began and ended meanwhile never reached the machine).
//
// Thread use: the operations may be called from any thread; the signals are emitted on the
// link's thread, so receivers on the GUI thread get them queued.
#include "ModbusEndpoint.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

class CModbusLink : public QObject {
    Q_OBJECT
public:
    CModbusLink(SModbusEndpoint endpoint, SModbusSettings settings, QObject* parent = nullptr);
    // Stops the thread (waits for a call in progress, at most the response time-out).
    ~CModbusLink() override;

    // The word the coils are to show (bit n = line n, the coil CoilStart + n). Returns at once;
    // the link's thread writes it.
    void SetOutputWord(std::uint32_t word);
    // Waits up to `timeoutMs` until the word last set is on the module; true when it is.
    bool WaitWritten(int timeoutMs);
    // Reports the rising edges of discrete input `n` from now on (InputRose).
    void WatchInput(int n);

    bool IsConnected() const { return m_bConnected; }
    // The last input bits read (bit n = discrete input n, the first 16 only).
    std::uint16_t Inputs() const { return m_nInputs; }
    const SModbusEndpoint& Endpoint() const { return m_endpoint; }
    const SModbusSettings& Settings() const { return m_settings; }

signals:
    // The link came up or went down; `sinceMs` is the wall-clock time of the change.
    void LinkChanged(bool connected, qint64 sinceMs);
    // A watched discrete input went from off to on; `seenNs` is the steady-clock time it was
    // read (for measuring the trigger's delay).
    void InputRose(int n, qint64 seenNs);

private:
    void Run();
    // Waits for the next poll, a new word or the end; false at the end.
    bool WaitForWork(int waitMs);
    void SetConnected(bool connected, const char* reason);

    const SModbusEndpoint m_endpoint;
    const SModbusSettings m_settings;

    std::mutex m_mutex; // guards the members below up to m_thread
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::uint32_t m_nWord = 0;
    std::uint64_t m_nWordSerial = 0;    // bumped by every SetOutputWord
    std::uint64_t m_nWrittenSerial = 0; // the serial on the module
    int m_nWordsWhileDown = 0;          // words set while the link was down, said on reconnection
    std::set<int> m_watched;
    std::condition_variable m_written;

    std::atomic<bool> m_bConnected{false};
    std::atomic<std::uint16_t> m_nInputs{0};
    std::thread m_thread;
};
