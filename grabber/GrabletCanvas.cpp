/*
 * Keeps a single named child widget per window and repaints it from the last image given: Of finds
 * or creates it, and SetFrame stores the image and schedules the paint that draws it.
 */
#include "GrabletCanvas.h"

#include <QPainter>

namespace {
const char* const kCanvasName = "GrabletCanvas";
}

CGrabletCanvas::CGrabletCanvas(QWidget* window) : QWidget(window) {
    setObjectName(kCanvasName);
    // SetFrame keeps the widget at the frame's size, so paintEvent covers all of it and Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window keeps its own mouse handling
    move(0, 0);
}

CGrabletCanvas* CGrabletCanvas::Of(QWidget* window) {
    auto* canvas = window->findChild<CGrabletCanvas*>(kCanvasName, Qt::FindDirectChildrenOnly);
    if (!canvas) {
        canvas = new CGrabletCanvas(window);
        canvas->show();
    }
    return canvas;
}

void CGrabletCanvas::SetFrame(const QImage& frame) {
    m_frame = frame;
    ++m_nFrames;
    if (size() != frame.size())
        resize(frame.size());
    update();
}

void CGrabletCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
}
