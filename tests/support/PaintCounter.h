#pragma once
// Counts the paint events of the widgets it is installed on (as an event filter).
#include <QEvent>
#include <QObject>

class CPaintCounter : public QObject {
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};
