/*
 * Runs an MQTT client on libmosquitto's thread and turns its callbacks into Qt signals. Start sets
 * the callbacks, asks for a connection and starts the loop; OnConnect then subscribes, and
 * OnMessage passes on each message. The callbacks hold a bare pointer to this object, so the
 * destructor must end the thread before anything is freed.
 */
#include "PlantSubscriber.h"

#include <mosquitto.h>

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

CPlantSubscriber::CPlantSubscriber(QString host, int port, QObject* parent)
    : QObject(parent), m_strHost(std::move(host)), m_nPort(port) {
    static const int init = mosquitto_lib_init();
    (void)init;
}

CPlantSubscriber::~CPlantSubscriber() {
    if (!m_pClient)
        return;
    // With false, the stop waits for the thread to finish, which it does only because the
    // disconnect was asked for first.
    mosquitto_disconnect(m_pClient); // the loop ends then; never cancelled mid-callback
    mosquitto_loop_stop(m_pClient, false);
    mosquitto_destroy(m_pClient);
}

bool CPlantSubscriber::Start() {
    const std::string id = "torvane-plant-" + std::to_string(getpid());
    // The process id keeps two dashboards on one machine apart; a broker drops the older client
    // when a second one uses its id.
    m_pClient = mosquitto_new(id.c_str(), true, this);
    if (!m_pClient)
        return false;
    mosquitto_connect_callback_set(m_pClient, OnConnect);
    mosquitto_disconnect_callback_set(m_pClient, OnDisconnect);
    mosquitto_message_callback_set(m_pClient, OnMessage);
    mosquitto_reconnect_delay_set(m_pClient, 1, 5, false);
    const std::string host = m_strHost.toStdString();
    int rc = mosquitto_connect_async(m_pClient, host.c_str(), m_nPort, 10);
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "torvane-plant: broker %s:%d: %s (trying again)\n", host.c_str(),
                     m_nPort, mosquitto_strerror(rc));
    // The loop connects (again) by itself whether or not the first try worked.
    rc = mosquitto_loop_start(m_pClient);
    return rc == MOSQ_ERR_SUCCESS;
}

void CPlantSubscriber::OnConnect(mosquitto* client, void* self, int rc) {
    auto* s = static_cast<CPlantSubscriber*>(self);
    if (rc != 0) {
        std::fprintf(stderr, "torvane-plant: broker refused: %s\n", mosquitto_connack_string(rc));
        return;
    }
    // The session is a clean one, so the broker forgets the subscription at each disconnect. QoS 1
    // may deliver a message twice.
    mosquitto_subscribe(client, nullptr, "torvane/+/#", 1);
    s->m_bConnected = true;
    emit s->ConnectionChanged(true);
}

void CPlantSubscriber::OnDisconnect(mosquitto*, void* self, int) {
    auto* s = static_cast<CPlantSubscriber*>(self);
    s->m_bConnected = false;
    emit s->ConnectionChanged(false);
}

void CPlantSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
    auto* s = static_cast<CPlantSubscriber*>(self);
    // Both values are copied, as the library frees the message after this callback.
    emit s->MessageArrived(QString::fromUtf8(m->topic),
                           QByteArray(static_cast<const char*>(m->payload), m->payloadlen));
}
