#pragma once
// The dashboard's connection: subscribes torvane/+/# and hands each message to the GUI thread
// as a signal. libmosquitto's own thread does the network and reconnects after the broker
// went away (subscribing again each time). Logs in as the station does ([Plant] User,
// PasswordFile, CaFile, CertFile, KeyFile). A payload above the board's limit is handed on cut
// to one byte more than it, so the board refuses and counts it without holding it.
#include "PlantSettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

struct mosquitto;

class CPlantSubscriber : public QObject {
    Q_OBJECT
public:
    CPlantSubscriber(QString host, int port, QObject* parent = nullptr);
    CPlantSubscriber(SPlantSettings settings, QObject* parent = nullptr);
    ~CPlantSubscriber() override;
    // False when the client could not be started (the reason went to Problem).
    bool Start();
    bool IsConnected() const { return m_bConnected.load(); }

signals:
    // Emitted on the network thread; connect with the default (queued) connection.
    void MessageArrived(const QString& topic, const QByteArray& payload);
    void ConnectionChanged(bool connected);
    // Why the dashboard is not connected (a refusal, an unfit password or TLS file).
    void Problem(const QString& text);

private:
    void Say(const std::string& text);
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);

    SPlantSettings m_settings;
    mosquitto* m_pClient = nullptr;
    std::atomic<bool> m_bConnected{false};
};
