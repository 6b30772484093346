#pragma once
// The station's Modbus links, one per remote module whatever uses it (the output card, an
// input trigger), and the state of each for the status strip and the plant link. GUI thread.
#include "ModbusEndpoint.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class CModbusLink;

struct SModbusLinkState {
    QString strEndpoint; // "HOST:PORT:UNIT"
    bool bKnown = false; // false until the first attempt has ended
    bool bConnected = false;
    qint64 nSinceMs = 0; // wall-clock time of the last change
};

class CModbusLinks : public QObject {
    Q_OBJECT
public:
    static CModbusLinks& Instance();

    // The link to `endpoint`, started on first use with the [Modbus] settings; it lives while
    // someone holds it.
    std::shared_ptr<CModbusLink> Link(const SModbusEndpoint& endpoint);
    // The same with the given settings (tests).
    std::shared_ptr<CModbusLink> Link(const SModbusEndpoint& endpoint,
                                      const SModbusSettings& settings);

    // The links that live now, in the order they were made.
    std::vector<SModbusLinkState> States() const;

signals:
    void LinkChanged(const SModbusLinkState& state);

private:
    CModbusLinks() = default;
    void OnChanged(const QString& endpoint, bool connected, qint64 sinceMs);

    std::map<std::string, std::weak_ptr<CModbusLink>> m_links;
    std::vector<SModbusLinkState> m_states;
};

Q_DECLARE_METATYPE(SModbusLinkState)
