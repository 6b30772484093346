#pragma once
// The display layout the station shows: read from "setup.ini" at the deferred start-up,
// written back when the station ends (only once it was read, so a program that ends before
// keeps the stored one), announced by LayoutChanged when a layout is applied. GUI thread only.
#include "DisplayMode.h"

#include <QObject>
#include <string>

class CLayoutState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Read();
    // False when nothing was written (not read yet, or the file cannot be written).
    bool Write() const;
    // Takes the layout and emits LayoutChanged.
    void Apply(DisplayMode mode);
    DisplayMode Layout() const { return m_eMode; }
    // The layout as stored in "setup.ini" ("左右" ...).
    std::string Text() const { return DisplayModeName(m_eMode); }

signals:
    void LayoutChanged(DisplayMode mode);

private:
    DisplayMode m_eMode = DisplayMode::LeftRight;
    bool m_bRead = false;
};
