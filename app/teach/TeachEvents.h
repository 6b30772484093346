#pragma once
// The message a teach page sends its sheet when the sheet's OK or Cancel reaches the page
// (0x0400 + 1100, as the station's private window messages are numbered).
#include <QEvent>

constexpr int WM_TEACH_PAGE_DONE = 0x084C;

class CTeachPageDoneEvent : public QEvent {
public:
    static QEvent::Type Type() {
        return static_cast<QEvent::Type>(QEvent::User + WM_TEACH_PAGE_DONE);
    }
    CTeachPageDoneEvent() : QEvent(Type()) {}
};
