#include "CarrierTrigger.h"

CCarrierTrigger::Action CCarrierTrigger::Poll(bool high) {
    if (!high) {
        m_nHighCount = 0;
        if (!m_bShown)
            return Action::None;
        m_bShown = false;
        return Action::Hide;
    }
    if (++m_nHighCount <= 3)
        return Action::None;
    // The count starts over whether or not the targets were already shown.
    m_nHighCount = 0;
    if (m_bShown)
        return Action::None;
    m_bShown = true;
    return Action::Show;
}
