/*
 * Keeps one repeating QTimer per id, created at the first SetTimer and owned by the table as its
 * parent. Killing only stops the timer, so a later SetTimer restarts the same object and its
 * timeout stays connected once.
 */
#include "TimerTable.h"

#include <QTimer>

CTimerTable::CTimerTable(std::function<void(int)> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

void CTimerTable::SetTimer(int id, int intervalMs) {
    // A new id gets a null entry here; the reference lets the assignment below store the timer in
    // the map.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { m_handler(id); });
    }
    timer->start(intervalMs);
}

void CTimerTable::KillTimer(int id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool CTimerTable::IsArmed(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int CTimerTable::Interval(int id) const {
    return IsArmed(id) ? m_timers.at(id)->interval() : -1;
}
