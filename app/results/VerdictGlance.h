#pragma once
// The verdict of the last part at a glance, large enough to read from a metre: the part's OK /
// NG mark (or NO PART, TIME-OUT), one mark per camera, the failed items' names, the part's
// number and how long ago it was judged. Once the part is old (kPartFreshMs after it was
// judged, or when told by MarkAged: a new trigger, the targets released) every mark turns grey,
// so it is never taken for the part under the cameras. Fed with plain values; GUI thread only.
#include "GlanceVerdict.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>

// Where the glance draws what, for a widget of a given size; text sizes in pixels.
struct SGlanceLayout {
    QRect mark;       // the part's mark
    QRect part;       // "Part 12" and, below it, the age
    QRect cameras[3]; // CCD1..CCD3
    QRect failed;     // the failed items' names
    int nMarkPx = 0;
    int nPartPx = 0;
    int nCameraPx = 0;
    int nFailedPx = 0;
};
SGlanceLayout GlanceLayoutFor(QSize size);

class CVerdictGlance : public QWidget {
    Q_OBJECT
public:
    explicit CVerdictGlance(QWidget* parent = nullptr);

    // Shows the part as current; it is numbered on from the last Clear (the same count the
    // views' figures carry, as both start when inspection starts).
    void ShowPart(const SInspectedPart& part);
    // The part is gone: the marks turn grey (until the next part).
    void MarkAged();
    // Nothing to show: inspection stopped. The numbering starts again.
    void Clear();

    // Keeps the glance `size` large in the bottom right corner of its parent, `bottomMarginPx`
    // above the parent's bottom edge (clear of a view's scroll bar).
    void FollowCorner(QSize size, int bottomMarginPx);

    const SGlanceVerdict& Verdict() const { return m_verdict; }
    bool IsAged() const { return m_bAged; }
    std::int64_t PartNumber() const { return m_nPart; }
    // The texts as drawn (translated).
    QString MarkText() const;
    QString CameraText(int camera) const;
    QString FailedText() const;
    QString PartText() const;
    QString AgeText() const;
    // The background of the part's mark and of a camera's mark as drawn.
    QColor MarkColour() const;
    QColor CameraColour(int camera) const;
    // Tests: how long a part shows as current (kPartFreshMs unless set).
    void SetFreshMs(int ms) { m_fresh.setInterval(ms); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceInCorner();

    SGlanceVerdict m_verdict;
    std::int64_t m_nPart = 0;
    bool m_bAged = false;
    QTimer m_fresh;   // ages the part kPartFreshMs after it came
    QTimer m_ageTick; // repaints the age every second
    QElapsedTimer m_since;
    QSize m_cornerSize; // empty: placed by the owner
    int m_nBottomMarginPx = 0;
};
