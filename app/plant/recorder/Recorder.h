#pragma once
// torvane-recorder's work: an MQTT session that outlives the program (clean session off,
// fixed client id, QoS 1) receives the stations' part, event and status messages; each goes
// into the journal before the callback returns, then a writer thread stores them in batches,
// one transaction each, and empties the journal once all of it is committed. When the
// database is away the writer waits and tries again every second with the same batch; the
// broker and the journal keep what comes meanwhile.
#include "RecorderDatabase.h"
#include "RecorderJournal.h"
#include "RecorderSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

struct mosquitto;
struct mosquitto_message;

struct SRecorderCounts {
    std::int64_t nReceived = 0;
    std::int64_t nPartsStored = 0;
    std::int64_t nEventsStored = 0;
    std::int64_t nRefused = 0;
};

class CRecorder {
public:
    explicit CRecorder(SRecorderSettings settings);
    ~CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Runs until Stop(); returns the exit status (0, or 1 after a fatal problem said on
    // standard error). Call from the main thread.
    int Run();
    void Stop(); // async-signal-safe

    SRecorderCounts Counts() const;

private:
    bool StartMqtt();
    void StopMqtt();
    void WriterLoop();
    void WriteBatch(std::deque<SJournalEntry>& batch);
    bool ConnectDatabase(bool first);
    void Say(const std::string& text) const;

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    const SRecorderSettings m_settings;
    CRecorderJournal m_journal;
    CRecorderDatabase m_database;
    mosquitto* m_pClient = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained; // the writer took a batch from the inbox
    std::deque<SJournalEntry> m_inbox;
    std::atomic<bool> m_bStop{false};

    mutable std::mutex m_countsMutex;
    SRecorderCounts m_counts;
    std::map<QString, std::int64_t> m_refusedLogged;
    std::int64_t m_nLastRetentionMs = 0;
};
