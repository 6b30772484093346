#pragma once
// Window timers addressed by number: SetTimer arms (or re-arms) a timer id, KillTimer stops it,
// and each expiry calls the handler with the id. Every timer fires until killed. GUI thread.
#include <QObject>

#include <functional>
#include <map>

class QTimer;

class CTimerTable : public QObject {
    Q_OBJECT
public:
    explicit CTimerTable(std::function<void(int)> handler, QObject* parent = nullptr);

    void SetTimer(int id, int intervalMs);
    void KillTimer(int id);
    bool IsArmed(int id) const;
    int Interval(int id) const; // -1 when not armed

private:
    std::function<void(int)> m_handler;
    std::map<int, QTimer*> m_timers;
};
