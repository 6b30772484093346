#pragma once
// A camera view: a scrolling pane that shows one camera's image buffer through a CImlux in its
// display control, zooms it, reports the pixel under the mouse and offers the camera pop-up
// menu. CCDView1..CCDView4 differ only in the traits below. GUI thread only.
#include "Imlux.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

class CDisplayCtrl;
class CTorvaneDoc;

class CCameraView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinMagnify = -16;
    static constexpr int kMaxMagnify = 16;

    struct Traits {
        int viewNo;              // 1..4
        int magnifyKey;          // camera index of its "Magnify" key, -1 for none
        int initialMagnify;      // before the stored value is read
        const char* readoutName; // "CCD1" ... in the status text
        int readoutPane;         // status pane id
        bool fullWidthInUpDown;  // centring area in the up-down layout is full width, half height
        bool hasDisplay;         // initialises its CImlux
        bool hasStage;           // allocates the staging buffer
    };

    CCameraView(CTorvaneDoc* doc, const Traits& traits, QWidget* parent = nullptr);
    // Writes the magnification back and frees the staging buffer.
    ~CCameraView() override;

    // Display, zoom and stored magnification; called once after the frame exists.
    virtual void OnInitialUpdate();

    // One zoom step in or out (refused beyond 16 / -16), then lays the display out again.
    void StepMagnify(bool zoomIn);

    // Image size times the magnification rule.
    QSize ShownSize() const;
    // Status text for a point of the viewport, or an empty string outside the image.
    QString ReadoutText(QPoint viewportPoint) const;
    // The image pixel under a point of the viewport, as the readout finds it (scroll added,
    // offset from the image's corner divided or multiplied by the magnification). Outside the
    // shown image: the point in scrolled coordinates, unconverted, and *inside false.
    QPoint ImagePoint(QPoint viewportPoint, bool* inside = nullptr) const;

    int m_nViewNo;
    int m_nMagnify;
    QRect m_rcDisplay;
    CImlux m_imlux;
    long m_lStage = 0;
    bool m_bLive = true;

    CDisplayCtrl* DisplayControl() const { return m_pDisplayCtrl; }
    const Traits& ViewTraits() const { return m_traits; }
    CTorvaneDoc* Document() const { return m_pDoc; }
    // The camera image size of the product (all views share it).
    QSize ImageSize() const;
    QPoint ScrollPosition() const;

signals:
    // Left double-click anywhere in the view.
    void DoubleClicked();
    // Right double-click anywhere in the view.
    void RightDoubleClicked();

protected:
    void InitDisplay();
    void SetScrollSizes(QSize size);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The menu opens on the press; the context-menu request that follows stops here.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

    CTorvaneDoc* m_pDoc;
    Traits m_traits;
    CDisplayCtrl* m_pDisplayCtrl;
    QSize m_scrollSize;

    // The regions of interest's mouse input, in image coordinates (ImagePoint); the views with
    // regions override them. A move comes after the readout.
    virtual void OnImageMouseMove(QPoint) {}
    virtual void OnImageLButtonDown(QPoint) {}
    virtual void OnImageLButtonUp(QPoint) {}

private:
    void HandleMouseMove(QPoint viewportPoint);
    void HandlePress(QMouseEvent* event, QPoint viewportPoint);
    void HandleRelease(QMouseEvent* event, QPoint viewportPoint);
};
