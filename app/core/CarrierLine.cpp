/*
 * Samples the serial carrier on a timer, passes the level to CCarrierTrigger and turns its answers
 * into Fired and Released.
 */
#include "CarrierLine.h"

CCarrierLine::CCarrierLine(QObject* parent) : CTriggerSource("lock", parent) {
    m_timer.setSingleShot(true);
    // The single-shot timer is started again after Poll returns, so slow handlers delay polls
    // rather than pile them up.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Poll();
        m_timer.start(100);
    });
}

CCarrierLine::~CCarrierLine() = default;

void CCarrierLine::Start(std::unique_ptr<CSerialLine> line) {
    m_pLine = std::move(line);
    m_timer.start(200);
}

void CCarrierLine::Poll() {
    const bool high = m_pLine && m_pLine->IsCarrierHigh();
    if (m_nLevel != int(high)) {
        m_nLevel = int(high);
        emit LevelChanged(high);
    }
    switch (m_trigger.Poll(high)) {
    case CCarrierTrigger::Action::Show:
        emit Fired();
        break;
    case CCarrierTrigger::Action::Hide:
        emit Released();
        break;
    case CCarrierTrigger::Action::None:
        break;
    }
}
