#pragma once
// What starts a part: one small interface for every trigger source of the station (a period, a
// parallel-port input's rising edge, a remote module's input edge, the carrier line, a
// command). The inspection listens to Fired and names the part's trigger after Name().
// GUI thread only.
#include <QObject>

#include <string>

class CTriggerSource : public QObject {
    Q_OBJECT
public:
    explicit CTriggerSource(std::string name, QObject* parent = nullptr)
        : QObject(parent), m_strName(std::move(name)) {}
    // What a part this source starts carries as its trigger ("every:100", "input:11", "lock").
    const std::string& Name() const { return m_strName; }

signals:
    // A part is in place now.
    void Fired();

private:
    std::string m_strName;
};
