#pragma once
// The mouse cursor over the widget whose shapes or regions are under edit. As with a window
// class cursor, the widget's own cursor comes back at every mouse event unless a handle asks
// for one during it: wrap each event in BeginEvent/EndEvent. GUI thread only.
#include <Qt>

class QWidget;

class CHandleCursor {
public:
    // The widget that shows the cursors (kept weakly; a deleted widget is forgotten).
    static void SetTarget(QWidget* widget);
    static QWidget* Target();
    static void BeginEvent();
    // Shows the cursor on the target now.
    static void Show(Qt::CursorShape shape);
    // Restores the target's own cursor when nothing asked for one since BeginEvent.
    static void EndEvent();
};
