#pragma once
// The mark over a camera view whose picture is not live: a red band with white text across the
// top of the visible picture ("CCD1 — NO SIGNAL"). A child of the view's viewport, above the
// display control and any target window, transparent for the mouse. It is opaque, so the
// picture's repaints beneath do not repaint it; it repaints only when its text, place or
// visibility changes. GUI thread only.
#include "SlotHealth.h"

#include <QColor>
#include <QWidget>

class CSignalMark : public QWidget {
    Q_OBJECT
public:
    // Shows `health` of camera `name` (Latin-1, e.g. "CCD1") over `picture` (a rectangle in
    // `viewport`'s coordinates, normally the display control's geometry): hides the mark for kLive,
    // otherwise shows the band at the top of the picture's visible part. The mark is made on first
    // need and found again as the viewport's child. Returns the mark, or nullptr when none is
    // needed yet.
    static CSignalMark* Show(QWidget* viewport, const QRect& picture, const char* name,
                             ESlotHealth health);
    // The mark of a view whose video the operator stopped ("CCD1 — VIDEO STOPPED"), in amber so
    // a frozen picture is never taken for live. Returns the mark, or nullptr without viewport.
    static CSignalMark* ShowStopped(QWidget* viewport, const QRect& picture, const char* name);
    // The viewport's mark, or nullptr.
    static CSignalMark* Find(QWidget* viewport);

    QString Text() const { return m_strText; }
    // Height of the band in pixels (less when the picture is lower).
    static constexpr int kBandHeight = 40;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSignalMark(QWidget* viewport);
    void Apply(const QString& text, const QRect& geometry, const QColor& colour);
    static CSignalMark* Place(QWidget* viewport, const QRect& picture, const QString& text,
                              const QColor& colour);

    QString m_strText;
    QColor m_colour;
};
