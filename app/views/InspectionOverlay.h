#pragma once
// The last inspected part drawn over a camera view's picture: each checked item's measured
// circles, lines and points in green (passed) or red (failed), the failed items' names in the
// top-right corner of the picture's visible part, or a large "NO PART" / "TIME-OUT" mark in
// its middle. Once the part is gone (a new trigger, the targets released, or FreshMs after it
// was judged) the figures fade and a label says which part they belong to and how old they
// are (bottom left), so they are never taken for the part under the cameras.
//
// A sibling of the view's display control, kept over it (so it scrolls with the picture) and
// above the target windows (the figures and names are never dimmed by a target); picture
// pixels are scaled by the control's size over the picture's size, so it follows every zoom.
// Mouse events pass through to the view. GUI thread only.
#include "PartFigures.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include <vector>

// The names of the failed items as the view lists them, each with what to teach where a
// region or the pattern kept it from being measured ("Head diameter: Teach C0").
QStringList FailedItemTexts(const std::vector<SItemFigure>& figures);

class CInspectionOverlay : public QWidget {
    Q_OBJECT
public:
    // Figures of a part show as current this long after it was judged.
    static constexpr int kFreshMs = kPartFreshMs;

    // `displayControl`: the control the picture is painted in (the overlay lies over it, in
    // the same parent).
    explicit CInspectionOverlay(QWidget* displayControl);

    // The figures of the frame this view shows, in pixels of the picture as shown (the engine
    // measures frames turned as the view shows them); `imageSize` is the picture's size,
    // `part` the part's number. Shown as current.
    void ShowFigures(const std::vector<SItemFigure>& figures, EPartMark mark, QSize imageSize,
                     std::int64_t part = 0);
    void Clear();
    // The part is gone: the figures fade and say their part and age (until the next part).
    void MarkAged();
    bool HasFigures() const { return m_bShown; }
    bool IsAged() const { return m_bAged; }
    // "Part 12, 5 s ago" while aged, else empty.
    QString AgeText() const;
    // Tests: how long figures show as current (kFreshMs unless set).
    void SetFreshMs(int ms) { m_fresh.setInterval(ms); }
    QWidget* DisplayControl() const { return m_pControl; }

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
    void PaintAge(QPainter& painter) const;
    void FollowControl();

    QPointer<QWidget> m_pControl;
    QTimer m_fresh;   // ages the figures kFreshMs after they came
    QTimer m_ageTick; // repaints the age label every second while aged
    QElapsedTimer m_since;
    std::int64_t m_nPart = 0;
    bool m_bAged = false;
    bool m_bShown = false;
    std::vector<SItemFigure> m_figures;
    EPartMark m_eMark = EPartMark::kNone;
    QSize m_imageSize{640, 480};
};
