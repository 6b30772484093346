#pragma once
// The station as a Modbus TCP server for the machine's PLC, on a thread of its own (libmodbus
// blocks; none of its calls runs on the GUI thread). What the PLC reads is pushed in whole as a
// snapshot; what it writes comes out as signals. The register map is PlcRegisters.h.
//
// Clients: only addresses of AllowFrom (any when empty), at most MaxClients at once; a client
// that would be one too many takes the place of one silent for over a second, else it is
// refused. A client silent for kIdleCloseMs is closed; a frame that does not parse, or that is
// not finished within kByteTimeoutMs, closes its client only. A frame is read only once it has
// come whole, so a slow or broken client never holds the others up.
//
// Thread use: Start, SetSnapshot and the getters from any thread; the signals are emitted on
// the server's thread (receivers on the GUI thread get them queued, in order).
#include "PlcSettings.h"
#include "PlcSnapshot.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

typedef struct _modbus modbus_t;

class CPlcServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleCloseMs = 30000;
    static constexpr int kByteTimeoutMs = 500;

    explicit CPlcServer(SPlcSettings settings, QObject* parent = nullptr);
    // Stops the thread and closes every connection.
    ~CPlcServer() override;

    // Listens on the settings' address and starts the thread; false with the reason (the port
    // is taken, the address is not this machine's).
    bool Start(std::string* problem = nullptr);
    // The port listened on (the one chosen when the settings say 0); 0 before Start.
    int Port() const { return m_nPort; }
    // What the PLC reads from now on; returns at once.
    void SetSnapshot(const SPlcSnapshot& snapshot);
    int Clients() const { return m_nClients; }
    // Connections refused so far (not in AllowFrom, or too many).
    std::uint64_t Refused() const { return m_nRefused; }
    // Clients closed for their frames (not Modbus TCP, not finished in time) so far.
    std::uint64_t BadClients() const { return m_nBadClients; }
    const SPlcSettings& Settings() const { return m_settings; }

signals:
    // The trigger coil rose; `seenNs` is the steady-clock time the request was read.
    void TriggerRequested(qint64 seenNs);
    void ResetStatisticsRequested();
    // The lock (true) or clear (false) coil rose.
    void TargetsRequested(bool lock);
    // The product select register was written with a number other than 0.
    void ProductRequested(int number);
    // A client came or went; `clients` is how many are connected now.
    void ClientsChanged(int clients, const QString& address, bool came, qint64 whenMs);

private:
    struct SClient;
    void Run(modbus_t* ctx);
    bool Allowed(const std::string& address) const;

    const SPlcSettings m_settings;
    int m_nListen = -1;
    int m_nWake = -1; // eventfd: a snapshot or the end
    std::atomic<int> m_nPort{0};
    std::atomic<int> m_nClients{0};
    std::atomic<std::uint64_t> m_nRefused{0};
    std::atomic<std::uint64_t> m_nBadClients{0};

    std::mutex m_mutex; // guards the two below
    SPlcSnapshot m_pending;
    bool m_bStop = false;
    std::thread m_thread;
};
