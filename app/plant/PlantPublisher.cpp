/*
 * Sends the station's messages to an MQTT broker from a thread of its own. SetStatus, Publish and
 * the mosquitto callbacks only leave data under m_mutex and wake that thread; Run does everything
 * else. Parts and events go through a queue and leave it only when the broker has acknowledged
 * them, so they outlast a lost link. The status is not queued: the newest one replaces the last
 * and is sent again on each connection. The client is thrown away after every failure and built
 * anew, with growing pauses.
 */
#include "PlantPublisher.h"

#include "PlantLogin.h"
#include "PlantMessages.h"
#include "PlantQueue.h"

#include <mosquitto.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace {
// Used both as the library's limit and as the window of SendQueued, so the library has no reason
// to hold back messages of its own.
constexpr std::size_t kMaxInflight = 20;
// Under MQTT a broker gives up a silent client after one and a half keep-alives, here 15 s, and
// then publishes the last will.
constexpr int kKeepAliveS = 10;
constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kRetryFirst = std::chrono::milliseconds(500);
constexpr auto kRetryMost = std::chrono::seconds(5);
constexpr auto kDropNoticeEvery = std::chrono::minutes(1);

struct SLibrary {
    SLibrary() { mosquitto_lib_init(); }
};

} // namespace

CPlantPublisher::CPlantPublisher(SPlantSettings settings, Notice notice)
    : m_settings(std::move(settings)), m_strPrefix("torvane/" + m_settings.strStationId + "/"),
      m_notice(std::move(notice)) {
    // A function-local static, so the library is set up once per process however many publishers
    // are made.
    static SLibrary library;
    // Started in the body, when all members are initialised, because Run uses them at once.
    m_thread = std::thread([this] { Run(); });
    pthread_setname_np(m_thread.native_handle(), "plant-publish"); // seen in top -H, perf
}

CPlantPublisher::~CPlantPublisher() {
    {
        // Set under the mutex so that Run cannot miss it between testing its condition and going
        // to sleep. The join then waits while Run tries for about a second to empty the queue.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CPlantPublisher::SetStatus(std::string payload) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strStatus = std::move(payload);
        m_bStatusDirty = true;
    }
    m_wake.notify_all();
}

void CPlantPublisher::Publish(std::string kind, std::string payload) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inbox.emplace_back(std::move(kind), std::move(payload));
    }
    m_wake.notify_all();
}

// Called from Run and StartClient, so on the publishing thread; m_strLastNotice needs no lock.
// Only a repeat of the very last text is held back.
void CPlantPublisher::Say(const std::string& text) {
    if (text == m_strLastNotice) // a broker that stays away is said once
        return;
    m_strLastNotice = text;
    if (m_notice)
        m_notice(text);
}

// This and the next two callbacks run on mosquitto's network thread. They just record what
// happened, because StopClient waits for that thread to end and cannot be run from it.
void CPlantPublisher::OnConnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<CPlantPublisher*>(self);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        p->m_nConnackRc = rc;
    }
    p->m_wake.notify_all();
}

void CPlantPublisher::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<CPlantPublisher*>(self);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        p->m_bLinkLost = true;
        p->m_nLostRc = rc;
    }
    p->m_wake.notify_all();
}

// For messages sent with QoS 1 this comes when the broker's acknowledgement has arrived, not when
// the message was written out.
void CPlantPublisher::OnPublish(mosquitto*, void* self, int mid) {
    auto* p = static_cast<CPlantPublisher*>(self);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        p->m_acked.push_back(mid);
    }
    p->m_wake.notify_all();
}

// True means that an attempt is under way, not that the station is connected; the outcome reaches
// Run through the callbacks. On false there is no client left, and Run sets the time of the next
// try.
bool CPlantPublisher::StartClient() {
    const std::string clientId = "torvane-" + m_settings.strStationId;
    // A clean session: the broker keeps nothing for the station between connections, and what was
    // not acknowledged is sent again from our queue.
    m_pClient = mosquitto_new(clientId.c_str(), true, this);
    if (!m_pClient) {
        Say("plant: cannot make an MQTT client");
        return false;
    }
    mosquitto_int_option(m_pClient, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_pClient, OnConnect);
    mosquitto_disconnect_callback_set(m_pClient, OnDisconnect);
    mosquitto_publish_callback_set(m_pClient, OnPublish);
    mosquitto_max_inflight_messages_set(m_pClient, kMaxInflight);
    const std::string will = OfflineMessage(m_settings.strStationId);
    const std::string statusTopic = m_strPrefix + "status";
    // The will travels in the CONNECT packet, so it has to be set before connecting. It is
    // retained on the status topic, where it replaces the last status.
    mosquitto_will_set(m_pClient, statusTopic.c_str(), static_cast<int>(will.size()), will.data(),
                       1, true);
    const SPlantLogin login = ApplyPlantLogin(m_pClient, m_settings);
    if (!login.bOk) {
        Say("plant: " + login.strProblem);
        StopClient();
        m_eLink = EPlantLink::kRefused;
        return false;
    }
    if (login.bPasswordOthersMayRead && !m_bWarnedPasswordMode) {
        m_bWarnedPasswordMode = true;
        Say("plant: PasswordFile " + m_settings.strPasswordFile +
            " can be read by others than its owner (chmod 600 it)");
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the network thread starts, so that an answer to an earlier attempt is not
        // taken for this one. -1 stands for no answer yet.
        m_nConnackRc = -1;
        m_bLinkLost = false;
        m_acked.clear();
    }
    int rc = mosquitto_connect_async(m_pClient, m_settings.strHost.c_str(), m_settings.nPort,
                                     kKeepAliveS);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_loop_start(m_pClient);
    if (rc != MOSQ_ERR_SUCCESS) {
        Say("plant: broker " + m_settings.strHost + ":" + std::to_string(m_settings.nPort) +
            " not reachable (" + std::string(mosquitto_strerror(rc)) + "); messages wait on disk");
        StopClient();
        m_eLink = EPlantLink::kNoBroker;
        return false;
    }
    return true;
}

void CPlantPublisher::StopClient() {
    if (!m_pClient)
        return;
    // The loop ends once its DISCONNECT went out, or at once when it was not connected: it
    // is never cancelled, as a cancelled thread could hold our mutex in a callback.
    mosquitto_disconnect(m_pClient);
    mosquitto_loop_stop(m_pClient, false);
    mosquitto_destroy(m_pClient);
    m_pClient = nullptr;
    // Forgets the message ids only. Their records are still at the head of the queue and go out
    // again on the next connection, so a reader may see one twice.
    m_inflight.clear();
    m_bConnected = false;
    // Done after the network thread has ended: our own disconnect can also set m_bLinkLost, which
    // would otherwise look like a failure of the next client.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nConnackRc = -1;
    m_bLinkLost = false;
    m_acked.clear();
}

void CPlantPublisher::SendQueued(CPlantQueue& queue) {
    // m_inflight[i] is the id of the record queue.At(i), so its size is the index of the first
    // unsent record. With 3 in flight and 5 queued, records 3 and 4 are sent.
    while (m_inflight.size() < kMaxInflight && m_inflight.size() < queue.Size()) {
        const SPlantRecord& r = queue.At(m_inflight.size());
        const std::string topic = m_strPrefix + r.strKind;
        int mid = 0;
        const int rc =
            mosquitto_publish(m_pClient, &mid, topic.c_str(), static_cast<int>(r.strPayload.size()),
                              r.strPayload.data(), 1, false);
        if (rc != MOSQ_ERR_SUCCESS)
            break; // the link is going down; the disconnect callback follows
        m_inflight.push_back(mid);
    }
}

void CPlantPublisher::Run() {
    CPlantQueue queue(m_settings.strQueuePath, m_settings.nQueueBytes,
                      m_settings.strLegacyQueuePath);
    if (!queue.Problem().empty())
        Say("plant: " + queue.Problem());
    if (queue.SkippedLines() > 0)
        Say("plant: " + std::to_string(queue.SkippedLines()) +
            " unreadable lines of the message queue skipped");
    if (queue.Migrated() > 0)
        Say("plant: " + std::to_string(queue.Migrated()) + " waiting messages taken over from " +
            m_settings.strLegacyQueuePath);
    m_nBacklog = static_cast<std::int64_t>(queue.Size());
    // Drops are said at once, then at most once a minute with the count so far.
    std::int64_t droppedSaid = 0;
    // Set a full interval back, so that the first drop is reported without waiting.
    auto dropSaidAt = std::chrono::steady_clock::now() - kDropNoticeEvery;
    auto retryDelay = kRetryFirst;
    auto nextTry = std::chrono::steady_clock::now();
    auto connectStarted = nextTry;
    bool stopping = false;
    auto stopBy = nextTry;

    for (;;) {
        std::vector<std::pair<std::string, std::string>> inbox;
        std::vector<int> acked;
        std::string status;
        bool statusDirty = false;
        int connack = -1;
        bool lost = false;
        int lostRc = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Wakes at least once a second, as the connect timeout and the drop notice depend on
            // time, not on a signal; without a client it wakes earlier if a try is due.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            if (!m_pClient)
                deadline = std::min(deadline, nextTry);
            // A waiting status counts only while connected and a CONNACK only before that. Both
            // stay set otherwise, and the wait would return at once every time.
            m_wake.wait_until(lock, deadline, [&] {
                return m_bStop || !m_inbox.empty() || !m_acked.empty() ||
                       (m_bStatusDirty && m_bConnected) || (m_nConnackRc >= 0 && !m_bConnected) ||
                       m_bLinkLost;
            });
            if (m_bStop && !stopping) {
                stopping = true;
                stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
            // Swapped out under the lock and handled after it, so callers of Publish do not wait
            // while the queue is written.
            inbox.swap(m_inbox);
            acked.swap(m_acked);
            // Copied, not moved: the same status is needed again after a reconnect.
            status = m_strStatus;
            statusDirty = m_bStatusDirty;
            connack = m_nConnackRc;
            lost = m_bLinkLost;
            lostRc = m_nLostRc;
        }
        const auto now = std::chrono::steady_clock::now();

        for (auto& [kind, payload] : inbox) {
            // The second argument tells the queue how many records at its head are in flight, as
            // m_inflight is matched to them by position.
            if (!queue.Push({kind, payload}, m_inflight.size()))
                Say("plant: cannot write the message queue " + m_settings.strQueuePath +
                    "; messages kept in memory");
        }
        if (const std::int64_t dropped = queue.TakeDropped(); dropped > 0)
            m_nDroppedTotal += dropped;
        if (m_nDroppedTotal.load() > droppedSaid &&
            (now - dropSaidAt >= kDropNoticeEvery || stopping)) {
            droppedSaid = m_nDroppedTotal.load();
            dropSaidAt = now;
            Say("plant: message queue full (" + std::to_string(m_settings.nQueueBytes >> 20) +
                " MB): " + std::to_string(droppedSaid) + " oldest messages dropped so far");
        }

        // Acknowledged messages leave the queue from its head.
        if (!acked.empty()) {
            // Counts the unbroken run of acknowledged ids from the head. With 7, 8, 9 in flight,
            // acks for 8 and 7 give done 2; an ack for 9 alone gives 0.
            std::size_t done = 0;
            while (done < m_inflight.size() &&
                   std::find(acked.begin(), acked.end(), m_inflight[done]) != acked.end())
                ++done;
            // Acks of later messages wait for the earlier ones.
            std::vector<int> early;
            // Keeps acks of ids that are in flight but behind a gap. An id that is not in flight,
            // such as that of a status message, is forgotten here.
            for (int mid : acked)
                if (std::find(m_inflight.begin(), m_inflight.begin() + static_cast<long>(done),
                              mid) == m_inflight.begin() + static_cast<long>(done) &&
                    std::find(m_inflight.begin(), m_inflight.end(), mid) != m_inflight.end())
                    early.push_back(mid);
            // The ids and the records must go by the same number, or the two would no longer match
            // by position.
            m_inflight.erase(m_inflight.begin(), m_inflight.begin() + static_cast<long>(done));
            queue.PopFront(done);
            if (!early.empty()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_acked.insert(m_acked.end(), early.begin(), early.end());
            }
        }

        // Tested before the lost link, since a broker closes the connection after refusing and
        // both can be set in one round. The next try waits the full 5 s, as wrong credentials
        // seldom mend themselves quickly.
        if (m_pClient && !m_bConnected && connack > 0) {
            m_eLink = EPlantLink::kRefused;
            Say("plant: the broker refused the station: " +
                std::string(mosquitto_connack_string(connack)) +
                (connack == 4 || connack == 5 ? " (check User and PasswordFile)" : ""));
            StopClient();
            nextTry = now + kRetryMost;
        } else if (m_pClient && lost) {
            // Remembered now because StopClient clears m_bConnected, and the notice depends on it.
            const bool wasConnected = m_bConnected;
            StopClient();
            m_eLink = EPlantLink::kNoBroker;
            if (wasConnected)
                Say("plant: connection to the broker lost (" +
                    std::string(mosquitto_strerror(lostRc)) + "); messages wait on disk");
            else
                Say("plant: broker " + m_settings.strHost + ":" + std::to_string(m_settings.nPort) +
                    " not reachable; messages wait on disk");
            nextTry = now + retryDelay;
            // The pauses run 0.5, 1, 2, 4 and then 5 s, until a connection succeeds and sets them
            // back.
            retryDelay = std::min<std::chrono::milliseconds>(retryDelay * 2, kRetryMost);
        } else if (m_pClient && !m_bConnected && connack == 0) {
            m_bConnected = true;
            m_eLink = EPlantLink::kConnected;
            retryDelay = kRetryFirst;
            // Forces the status out even if unchanged: the retained message on the broker may be
            // the offline one from the last will.
            statusDirty = true;
            Say("plant: connected to " + m_settings.strHost + ":" +
                std::to_string(m_settings.nPort));
        } else if (m_pClient && !m_bConnected && now - connectStarted > kConnectTimeout) {
            StopClient();
            m_eLink = EPlantLink::kNoBroker;
            Say("plant: broker " + m_settings.strHost + ":" + std::to_string(m_settings.nPort) +
                " does not answer; messages wait on disk");
            nextTry = now + retryDelay;
            retryDelay = std::min<std::chrono::milliseconds>(retryDelay * 2, kRetryMost);
        }
        // Comes after the branches above, which have moved nextTry into the future, so a client
        // that just failed is not replaced in the same round. No new try is made while stopping.
        if (!m_pClient && !stopping && now >= nextTry) {
            connectStarted = now;
            if (!StartClient()) {
                nextTry = now + retryDelay;
                retryDelay = std::min<std::chrono::milliseconds>(retryDelay * 2, kRetryMost);
            }
        }

        if (m_bConnected) {
            if (statusDirty && !status.empty()) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_bStatusDirty = false;
                }
                const std::string topic = m_strPrefix + "status";
                // Retained, so a reader that subscribes later gets the current status at once. Its
                // id is not asked for, as it has no record in the queue to remove.
                mosquitto_publish(m_pClient, nullptr, topic.c_str(),
                                  static_cast<int>(status.size()), status.data(), 1, true);
            }
            SendQueued(queue);
        }
        // Messages in flight are counted too, as they stay queued until acknowledged.
        m_nBacklog = static_cast<std::int64_t>(queue.Size());

        // Leaves when nothing is queued, when there is no connection to send over, or when the
        // second of grace is over. Whatever is left stays in the queue.
        if (stopping &&
            (queue.Size() == 0 || !m_bConnected || std::chrono::steady_clock::now() >= stopBy))
            break;
    }
    if (m_pClient && m_bConnected) { // a clean stop says offline itself: no will goes out then
        const std::string offline = OfflineMessage(m_settings.strStationId);
        const std::string topic = m_strPrefix + "status";
        int mid = 0;
        mosquitto_publish(m_pClient, &mid, topic.c_str(), static_cast<int>(offline.size()),
                          offline.data(), 1, true);
        // Gives the network thread a moment to send the message before StopClient disconnects.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Must run before the thread ends, since the client's callbacks point at this object.
    StopClient();
}
