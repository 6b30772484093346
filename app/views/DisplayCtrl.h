#pragma once
// The control a camera view shows its image in. The display library puts its picture widget
// inside; the control itself paints its counter in red at the top-left corner.
#include <QWidget>

class CDisplayCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDisplayCtrl(QWidget* parent = nullptr);
    int m_nCounter = 0; // never changed by the views

protected:
    void paintEvent(QPaintEvent* event) override;
};
