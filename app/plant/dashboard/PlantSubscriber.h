#pragma once
// The dashboard's connection: subscribes torvane/+/# and hands each message to the GUI thread
// as a signal. libmosquitto's own thread does the network and reconnects after the broker
// went away (subscribing again each time).
#include <QObject>
#include <QString>

#include <atomic>
#include <string>

struct mosquitto;

class CPlantSubscriber : public QObject {
    Q_OBJECT
public:
    CPlantSubscriber(QString host, int port, QObject* parent = nullptr);
    ~CPlantSubscriber() override;
    // False when the client could not be started (the reason went to Notice).
    bool Start();
    bool IsConnected() const { return m_bConnected.load(); }

signals:
    // Emitted on the network thread; connect with the default (queued) connection.
    void MessageArrived(const QString& topic, const QByteArray& payload);
    void ConnectionChanged(bool connected);

private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* message);

    QString m_strHost;
    int m_nPort;
    mosquitto* m_pClient = nullptr;
    std::atomic<bool> m_bConnected{false};
};
