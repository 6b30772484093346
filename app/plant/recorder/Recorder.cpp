/*
 * Moves station messages from an MQTT broker into a database by way of a journal on disk and an
 * inbox in memory. libmosquitto's network thread runs the callbacks, which append to the journal
 * and then the inbox; the thread that called Run takes batches from the inbox and writes them. The
 * inbox is shared under m_mutex, the counters under their own mutex, and the atomic stop flag ends
 * the waits on both sides. Run opens the journal, reaches the database and queues what the journal
 * still held before it starts MQTT.
 */
#include "Recorder.h"

#include "PlantLogin.h"

#include <QDateTime>

#include <mosquitto.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
constexpr std::size_t kBatchMax = 5000;

constexpr std::int64_t kRetentionEveryMs = 3600 * 1000;

struct SMosquittoLibrary {
    SMosquittoLibrary() { mosquitto_lib_init(); }
};
} // namespace

CRecorder::CRecorder(SRecorderSettings settings) : m_settings(std::move(settings)) {
    static SMosquittoLibrary library;
}

CRecorder::~CRecorder() {
    // Does nothing after a normal Run, which has already cleared the client; it matters when Run
    // returned early with a client made but its login refused.
    StopMqtt();
}

void CRecorder::Say(const std::string& text) const {
    std::fprintf(stderr, "torvane-recorder: %s\n", text.c_str());
}

void CRecorder::Stop() {
    m_bStop = true; // the writer looks at least once a second
}

SRecorderCounts CRecorder::Counts() const {
    std::lock_guard<std::mutex> lock(m_countsMutex);
    return m_counts;
}

bool CRecorder::StartMqtt() {
    m_pClient = mosquitto_new(m_settings.strClientId.c_str(), false, this);
    if (!m_pClient) {
        Say("cannot make the MQTT client");
        return false;
    }
    mosquitto_int_option(m_pClient, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_pClient, OnConnect);
    mosquitto_disconnect_callback_set(m_pClient, OnDisconnect);
    mosquitto_message_callback_set(m_pClient, OnMessage);
    mosquitto_reconnect_delay_set(m_pClient, 1, 5, true);
    // The same login as a station's: the password and TLS files read capped, regular files only.
    SPlantSettings login;
    login.strUser = m_settings.strUser;
    login.strPasswordFile = m_settings.strPasswordFile;
    login.strCaFile = m_settings.strCaFile;
    login.strCertFile = m_settings.strCertFile;
    login.strKeyFile = m_settings.strKeyFile;
    const SPlantLogin applied = ApplyPlantLogin(m_pClient, login);
    if (!applied.bOk) {
        Say(applied.strProblem);
        return false;
    }
    if (applied.bPasswordOthersMayRead)
        Say("PasswordFile " + login.strPasswordFile +
            " can be read by others than its owner (chmod 600 it)");
    // A broker that is not there yet is fine: the network thread keeps trying.
    mosquitto_connect_async(m_pClient, m_settings.strBrokerHost.c_str(), m_settings.nBrokerPort,
                            30);
    return mosquitto_loop_start(m_pClient) == MOSQ_ERR_SUCCESS;
}

void CRecorder::StopMqtt() {
    if (!m_pClient)
        return;
    // Without force, mosquitto_loop_stop waits for the network thread to end, which needs the
    // disconnect first. OnMessage may be holding that thread for backlog and leaves its wait
    // within about a second once m_bStop is set.
    mosquitto_disconnect(m_pClient);
    mosquitto_loop_stop(m_pClient, false);
    mosquitto_destroy(m_pClient);
    m_pClient = nullptr;
}

void CRecorder::OnConnect(mosquitto* m, void* self, int rc) {
    auto* r = static_cast<CRecorder*>(self);
    if (rc != 0) {
        r->Say("the broker refused the recorder: " + std::string(mosquitto_connack_string(rc)));
        return;
    }
    // Done at each connect, so a broker that lost the session gets the subscriptions again. With
    // the group rec the first filter is $share/rec/torvane/+/part, and the broker gives each
    // message to one member of the group.
    const std::string prefix =
        r->m_settings.strShareGroup.empty() ? "" : "$share/" + r->m_settings.strShareGroup + "/";
    for (const char* kind : {"part", "event", "status"})
        mosquitto_subscribe(m, nullptr, (prefix + "torvane/+/" + kind).c_str(), 1);
    r->Say("connected to the broker " + r->m_settings.strBrokerHost + ":" +
           std::to_string(r->m_settings.nBrokerPort));
}

void CRecorder::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* r = static_cast<CRecorder*>(self);
    if (rc != 0 && !r->m_bStop)
        r->Say("lost the broker (" + std::string(mosquitto_strerror(rc)) + "); trying again");
}

// On libmosquitto's network thread. The acknowledgement to the broker is queued while this
// runs and goes out after it returns, so the journal holds the message first.
void CRecorder::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* r = static_cast<CRecorder*>(self);
    SJournalEntry e;
    e.topic = QByteArray(message->topic);
    // An oversized message keeps its entry, with the flag set and no payload, so it is still
    // journaled, acknowledged and counted as received instead of coming back from the broker.
    e.bOversized = message->payloadlen > kMaxPayloadBytes;
    if (!e.bOversized)
        e.payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
    if (!r->m_journal.Append(e)) {
        // Without the journal the message would be lost once acknowledged: end before that,
        // so the broker keeps it for the next start.
        r->Say("cannot write the journal (disk full?); stopping so the broker keeps the messages");
        _exit(1);
    }
    // Taken only after the disk write, so the writer is not held up by it. Callbacks run one at a
    // time, so the inbox keeps the journal's order.
    std::unique_lock<std::mutex> lock(r->m_mutex);
    r->m_inbox.push_back(std::move(e));
    r->m_wake.notify_one();
    // While the database is away the backlog grows: holding the network thread here stops
    // reading and acknowledging, so the broker keeps the rest (it may drop the connection
    // meanwhile; the session and the journal make that harmless).
    const std::size_t most = static_cast<std::size_t>(r->m_settings.nBacklogMessages);
    if (r->m_inbox.size() >= most && !r->m_bStop) {
        r->Say("backlog of " + std::to_string(r->m_inbox.size()) +
               " messages waiting for the database; taking no more from the broker for now");
        // Taking in starts again at half the limit, not just below it: with 10000 it waits until
        // 5000 or fewer are left. wait_for releases the lock, without which the writer could not
        // take a batch.
        while (r->m_inbox.size() > most / 2 && !r->m_bStop)
            r->m_drained.wait_for(lock, std::chrono::seconds(1));
    }
}

// Tries until a connection stands or Stop is called. Only the first connect migrates the schema; a
// migration problem returns false with m_bStop still clear, and Run tells it from a stop by that
// flag.
bool CRecorder::ConnectDatabase(bool first) {
    std::string problem;
    bool said = false;
    while (!m_bStop) {
        if (m_database.Connect(m_settings.strDatabase, problem)) {
            if (!first || m_database.Migrate(problem))
                break;
            Say(problem);
            return false; // a schema this build cannot use is not waited out
        }
        if (!said)
            Say("database not reachable (" + problem + "); trying again every second");
        said = true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (said && !m_bStop)
        Say("database connected again");
    return !m_bStop;
}

// Runs on the writer's thread, which alone uses m_database and m_refusedLogged, as they have no
// lock. Each message is read once, before the write loop, so a retry neither logs nor counts a
// refusal again.
void CRecorder::WriteBatch(std::deque<SJournalEntry>& batch) {
    std::vector<SRecord> records;
    std::map<QString, int> refused;
    records.reserve(batch.size());
    for (const SJournalEntry& e : batch) {
        SRecord r = ReadStationMessage(e.topic, e.payload, e.bOversized);
        if (r.eKind == ERecordKind::kRefused) {
            ++refused[r.strRefusal];
            // A new reason starts at 0, and the count lasts across batches. A line is said with
            // logged at 0 to 9 and then at 1000, so the numbers shown are 1 to 10, 1001, 2001 and
            // so on.
            std::int64_t& logged = m_refusedLogged[r.strRefusal];
            // The first ten of each reason are said, then every thousandth.
            if (logged < 10 || logged % 1000 == 0)
                Say("refused a message on " + QString::fromUtf8(e.topic.left(200)).toStdString() +
                    ": " + r.strRefusal.toStdString() + " (" + std::to_string(logged + 1) +
                    " so far)");
            ++logged;
        }
        records.push_back(std::move(r));
    }
    m_journal.Sync();
    std::string problem;
    SBatchCounts counts;
    for (;;) {
        const EWriteResult w = m_database.Write(records, refused, counts, problem);
        if (w == EWriteResult::kOk)
            break;
        // The transaction was rolled back, and Write sets counts to zero at its start, so the same
        // batch can go again whole.
        if (w == EWriteResult::kRetry)
            continue;
        if (w == EWriteResult::kFailed) {
            // Should not happen with checked messages; the batch goes one by one so a single
            // message the server refuses is counted and the rest are stored.
            Say("the database refused a batch (" + problem + "); writing it one by one");
            // Each record gets its own transaction and an empty refused map; otherwise the batch's
            // refusal counts would be added once per record. They are written once, after the
            // loop.
            SBatchCounts total;
            int failedOnes = 0;
            for (const SRecord& r : records) {
                SBatchCounts one;
                EWriteResult w1;
                do
                    w1 = m_database.Write({r}, {}, one, problem);
                while (w1 == EWriteResult::kRetry);
                if (w1 == EWriteResult::kConnectionLost) {
                    ConnectDatabase(false);
                    do
                        w1 = m_database.Write({r}, {}, one, problem);
                    while (w1 == EWriteResult::kRetry);
                }
                if (w1 != EWriteResult::kOk) {
                    ++failedOnes;
                    Say("message refused by the database: " + problem);
                }
                total.nPartsNew += one.nPartsNew;
                total.nEventsNew += one.nEventsNew;
            }
            if (failedOnes > 0)
                refused[QStringLiteral("database_refused")] += failedOnes;
            SBatchCounts ignored;
            if (!refused.empty() &&
                m_database.Write({}, refused, ignored, problem) != EWriteResult::kOk)
                Say("the refusal counts of a batch were not stored: " + problem);
            counts = total;
            break;
        }
        if (m_bStop)
            return; // the journal keeps the batch for the next start
        Say("lost the database (" + problem + "); the batch waits");
        if (!ConnectDatabase(false))
            return;
    }
    // Only after the commit: a crash in between leaves the batch in the journal, and writing it
    // again skips parts and events already stored. The number includes refused messages, since
    // they have journal entries too.
    m_journal.Committed(static_cast<std::int64_t>(batch.size()));
    std::lock_guard<std::mutex> lock(m_countsMutex);
    m_counts.nPartsStored += counts.nPartsNew;
    m_counts.nEventsStored += counts.nEventsNew;
    for (const auto& [reason, n] : refused)
        m_counts.nRefused += n;
}

void CRecorder::WriterLoop() {
    while (!m_bStop) {
        std::deque<SJournalEntry> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Stop only sets the flag and notifies nobody, so this wait needs its time limit to
            // see it. Returning with an empty inbox is normal and lets the retention check below
            // run in quiet times.
            m_wake.wait_for(lock, std::chrono::seconds(1),
                            [&] { return m_bStop || !m_inbox.empty(); });
            // Messages still in the inbox are left unwritten on a stop; the journal has them, and
            // Run queues them at the next start.
            if (m_bStop)
                break;
            // A short gathering time turns a stream of single messages into batches.
            if (!m_inbox.empty() && m_inbox.size() < kBatchMax)
                m_wake.wait_for(lock, std::chrono::milliseconds(m_settings.nBatchMs),
                                [&] { return m_bStop || m_inbox.size() >= kBatchMax; });
            while (!m_inbox.empty() && batch.size() < kBatchMax) {
                batch.push_back(std::move(m_inbox.front()));
                m_inbox.pop_front();
            }
        }
        m_drained.notify_all();
        if (!batch.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_countsMutex);
                m_counts.nReceived += static_cast<std::int64_t>(batch.size());
            }
            WriteBatch(batch);
        }
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        // m_nLastRetentionMs starts at 0, so the first check is due at once and later ones about
        // every hour; 0 months switches it off. The time is set before the call, so a failure also
        // waits an hour.
        if (m_settings.nRetentionMonths > 0 && now - m_nLastRetentionMs > kRetentionEveryMs) {
            m_nLastRetentionMs = now;
            std::string problem;
            const int dropped =
                m_database.DropOlderThanMonths(m_settings.nRetentionMonths, problem);
            if (dropped > 0)
                Say("retention: dropped " + std::to_string(dropped) + " old month partitions");
            else if (dropped < 0)
                Say(problem);
        }
    }
}

int CRecorder::Run() {
    std::vector<SJournalEntry> left;
    std::string problem;
    if (!m_journal.Open(m_settings.strJournal, left, problem)) {
        Say(problem);
        return 1;
    }
    if (!ConnectDatabase(true))
        return m_bStop ? 0 : 1;
    if (!left.empty()) {
        Say("writing " + std::to_string(left.size()) + " messages left in the journal");
        // Queued before MQTT starts, so older messages are written ahead of new ones; this matters
        // for a station's status, where the last one written stays.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SJournalEntry& e : left)
            m_inbox.push_back(std::move(e));
    }
    if (!StartMqtt())
        return 1;
    WriterLoop();
    StopMqtt();
    const SRecorderCounts c = Counts();
    Say("received " + std::to_string(c.nReceived) + ", stored " + std::to_string(c.nPartsStored) +
        " parts and " + std::to_string(c.nEventsStored) + " events, refused " +
        std::to_string(c.nRefused));
    return 0;
}
