#pragma once
// The last inspected part drawn over a camera view's picture: each checked item's measured
// circles, lines and points in green (passed) or red (failed), the failed items' names in the
// top-right corner of the picture's visible part, or a large "NO PART" / "TIME-OUT" mark in
// its middle. A child of the view's display
// control that covers it, so it scrolls with the picture; picture pixels are scaled by the
// control's size over the picture's size, so it follows every zoom. Mouse events pass through
// to the view. GUI thread only.
#include "PartFigures.h"

#include <QSize>
#include <QWidget>

#include <vector>

class CInspectionOverlay : public QWidget {
    Q_OBJECT
public:
    // `displayControl`: the control the picture is painted in (the overlay's parent).
    explicit CInspectionOverlay(QWidget* displayControl);

    // The figures of the frame this view shows, in pixels of the picture as shown (the engine
    // measures frames turned as the view shows them); `imageSize` is the picture's size.
    void ShowFigures(const std::vector<SItemFigure>& figures, EPartMark mark, QSize imageSize);
    void Clear();
    bool HasFigures() const { return m_bShown; }

    // Where a picture pixel's centre lies in the overlay (= the display control).
    QPointF ToWidget(double x, double y) const;

    static const QColor& PassColor();
    static const QColor& FailColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of the overlay the view's pane shows (the whole overlay when not placed).
    QRect VisibleRect() const;
    void PaintItem(QPainter& painter, const SItemFigure& figure) const;
    void PaintFailedNames(QPainter& painter) const;
    void PaintMark(QPainter& painter) const;

    bool m_bShown = false;
    std::vector<SItemFigure> m_figures;
    EPartMark m_eMark = EPartMark::kNone;
    QSize m_imageSize{640, 480};
};
