/*
 * Keeps one cursor target and one flag for the whole process: BeginEvent lowers the flag, Show
 * raises it, and EndEvent drops the handle cursor only if the flag is still down.
 */
#include "HandleCursor.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> g_target;
bool g_bShown = false;
} // namespace

void CHandleCursor::SetTarget(QWidget* widget) {
    g_target = widget;
}

QWidget* CHandleCursor::Target() {
    return g_target.data();
}

void CHandleCursor::BeginEvent() {
    g_bShown = false;
}

void CHandleCursor::Show(Qt::CursorShape shape) {
    g_bShown = true;
    // A widget without its own cursor reports an inherited or arrow shape, so the attribute is
    // tested as well as the shape.
    if (g_target &&
        (!g_target->testAttribute(Qt::WA_SetCursor) || g_target->cursor().shape() != shape))
        g_target->setCursor(shape);
}

void CHandleCursor::EndEvent() {
    if (!g_bShown && g_target && g_target->testAttribute(Qt::WA_SetCursor))
        g_target->unsetCursor();
}
