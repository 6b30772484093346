#pragma once
// Sends the station's plant messages to the broker from a thread of its own, so the caller
// (the GUI thread) never waits on the network or the disk. Status goes out retained (QoS 1)
// at every connection and change, with the last will "offline"; parts and events go through
// the on-disk queue (CPlantQueue) and leave it, in order, once the broker acknowledged them.
// After an outage the queue is sent from its oldest message; a message that was sent but not
// acknowledged when the connection broke goes out again (at least once: "run" + "seq" tell a
// repeat).
//
// All public operations may be called from any thread and return at once.
#include "PlantSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

// Where the link to the broker stands, for the station's status strip.
enum class EPlantLink { kConnecting, kConnected, kNoBroker, kRefused };

class CPlantPublisher {
public:
    // Called on the publisher's thread with a sentence for the operator or the log: the
    // connection made or lost, a refusal (wrong password, certificate), messages dropped.
    using Notice = std::function<void(const std::string&)>;

    CPlantPublisher(SPlantSettings settings, Notice notice);
    ~CPlantPublisher(); // tries for up to 1 s to hand over what is queued, then stops
    CPlantPublisher(const CPlantPublisher&) = delete;
    CPlantPublisher& operator=(const CPlantPublisher&) = delete;

    // The retained status payload (replaces the previous one).
    void SetStatus(std::string payload);
    // "part" or "event".
    void Publish(std::string kind, std::string payload);

    bool IsConnected() const { return m_bConnected.load(); }
    EPlantLink Link() const { return m_eLink.load(); }
    // Messages queued and not yet acknowledged (as of the publisher's last turn).
    std::int64_t Backlog() const { return m_nBacklog.load(); }
    std::int64_t DroppedTotal() const { return m_nDroppedTotal.load(); }
    const std::string& TopicPrefix() const { return m_strPrefix; }

private:
    void Run();
    bool StartClient();
    void StopClient();
    void SendQueued(class CPlantQueue& queue);
    void Say(const std::string& text);

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);

    const SPlantSettings m_settings;
    const std::string m_strPrefix; // "torvane/<station>/"
    Notice m_notice;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::vector<std::pair<std::string, std::string>> m_inbox;
    std::string m_strStatus;
    bool m_bStatusDirty = false;
    // Set by the network thread's callbacks, read by the publisher's thread.
    int m_nConnackRc = -1; // -1 none yet, 0 accepted, else refused
    bool m_bLinkLost = false;
    int m_nLostRc = 0;
    std::vector<int> m_acked;

    mosquitto* m_pClient = nullptr;
    std::vector<int> m_inflight; // mids of the queue's first messages, in order
    std::atomic<bool> m_bConnected{false};
    std::atomic<EPlantLink> m_eLink{EPlantLink::kConnecting};
    bool m_bWarnedPasswordMode = false;
    std::atomic<std::int64_t> m_nBacklog{0};
    std::atomic<std::int64_t> m_nDroppedTotal{0};
    std::string m_strLastNotice;
    std::thread m_thread;
};
