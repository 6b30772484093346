/*
 * Bridges libmosquitto's callbacks to Qt signals. Start() creates the client, registers the
 * callbacks and applies the login before the network loop starts; from then on OnConnect
 * subscribes, OnMessage forwards payloads and OnDisconnect clears the connected flag. The
 * callbacks are static and find their object through the pointer given to mosquitto_new. The
 * destructor ends the loop before it frees the client.
 */
#include "PlantSubscriber.h"

#include "PlantBoard.h"
#include "PlantLogin.h"

#include <mosquitto.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
SPlantSettings At(const QString& host, int port) {
    SPlantSettings s;
    s.strHost = host.toStdString();
    s.nPort = port;
    return s;
}
} // namespace

CPlantSubscriber::CPlantSubscriber(QString host, int port, QObject* parent)
    : CPlantSubscriber(At(host, port), parent) {}

CPlantSubscriber::CPlantSubscriber(SPlantSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    // A function-local static runs the library's init once per process, however many subscribers
    // exist, and before any mosquitto_new.
    static const int init = mosquitto_lib_init();
    (void)init;
}

void CPlantSubscriber::Say(const std::string& text) {
    std::fprintf(stderr, "torvane-plant: %s\n", text.c_str());
    emit Problem(QString::fromStdString(text));
}

CPlantSubscriber::~CPlantSubscriber() {
    if (!m_pClient)
        return;
    mosquitto_disconnect(m_pClient); // the loop ends then; never cancelled mid-callback
    // Joins the network thread, so no callback can reach this object once the client is destroyed.
    mosquitto_loop_stop(m_pClient, false);
    mosquitto_destroy(m_pClient);
}

bool CPlantSubscriber::Start() {
    // The process id keeps two dashboards on one machine apart: a broker drops the older of two
    // clients sharing an id.
    const std::string id = "torvane-plant-" + std::to_string(getpid());
    m_pClient = mosquitto_new(id.c_str(), true, this);
    if (!m_pClient)
        return false;
    mosquitto_connect_callback_set(m_pClient, OnConnect);
    mosquitto_disconnect_callback_set(m_pClient, OnDisconnect);
    mosquitto_message_callback_set(m_pClient, OnMessage);
    // Waits 1, 2, 3, 4, then 5 s between attempts: the delay grows linearly up to the maximum.
    mosquitto_reconnect_delay_set(m_pClient, 1, 5, false);
    const SPlantSettings& s = m_settings;
    // Login and TLS settings must be in place before connecting. On failure the loop never starts,
    // and m_pClient stays for the destructor to free.
    const SPlantLogin login = ApplyPlantLogin(m_pClient, s);
    if (!login.bOk) {
        Say(login.strProblem);
        return false;
    }
    if (login.bPasswordOthersMayRead)
        Say("PasswordFile " + s.strPasswordFile +
            " can be read by others than its owner (chmod 600 it)");
    int rc = mosquitto_connect_async(m_pClient, s.strHost.c_str(), s.nPort, 10);
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "torvane-plant: broker %s:%d: %s (trying again)\n", s.strHost.c_str(),
                     s.nPort, mosquitto_strerror(rc));
    // The loop connects (again) by itself whether or not the first try worked.
    rc = mosquitto_loop_start(m_pClient);
    return rc == MOSQ_ERR_SUCCESS;
}

void CPlantSubscriber::OnConnect(mosquitto* client, void* self, int rc) {
    auto* s = static_cast<CPlantSubscriber*>(self);
    if (rc != 0) {
        // Codes 4 and 5 are MQTT's bad credentials and not authorised, the two that the login
        // settings can cause.
        s->Say(std::string("the broker refused the dashboard: ") + mosquitto_connack_string(rc) +
               (rc == 4 || rc == 5 ? " (check User and PasswordFile)" : ""));
        return;
    }
    // The session is a clean one, so the broker remembers no subscription and each connect has to
    // ask again.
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
    // The bytes are copied because the library frees the message when the callback returns, before
    // a queued slot runs.
    const int kept = std::min(m->payloadlen, CPlantBoard::kMaxMessageBytes + 1);
    emit s->MessageArrived(QString::fromUtf8(m->topic),
                           QByteArray(static_cast<const char*>(m->payload), kept));
}
