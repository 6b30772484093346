#pragma once
// A camera view: a scrolling pane that shows one camera's image buffer through a CImlux in its
// display control, zooms it, reports the pixel under the mouse and offers the camera pop-up
// menu. CCDView1..CCDView4 differ only in the traits below. What the ones above have to know
// (the read-out, a click that makes it active, the menu request) goes out as signals; the
// layout and whether an operator is logged in are pushed in. GUI thread only.
#include "DisplayMode.h"
#include "Imlux.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

class CDisplayCtrl;
class CProductSettings;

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
        bool hasDisplay;         // initialises its CImlux
        bool hasStage;           // allocates the staging buffer
    };

    // `settings` must outlive the view.
    CCameraView(const CProductSettings& settings, const Traits& traits, QWidget* parent = nullptr);
    // Writes the magnification back and frees the staging buffer.
    ~CCameraView() override;

    // Display, zoom and stored magnification; called once after the frame exists.
    virtual void OnInitialUpdate();
    // The initial update has begun (the view has its display and picture from then on).
    bool HasInitialUpdate() const { return m_bInitialUpdate; }

    // One zoom step in or out (refused beyond 16 / -16), then lays the display out again. The
    // image point under the pane's centre stays there; a picture smaller than the pane is
    // centred in it. Ends fitting the pane.
    void StepMagnify(bool zoomIn);
    // One step in from `start` (0: to 1:1), the picture's top-left corner at the pane's where it
    // is larger than the pane (a layout's start, "Original Size"). Ends fitting the pane.
    void ZoomFrom(int start);
    // The largest zoom that shows the whole picture in the pane; the view keeps fitting its
    // pane (a new layout or pane size fits again) until another zoom is chosen.
    void FitToPane();
    bool IsFittingPane() const { return m_bFitToPane; }
    // The layout's zoom: a view that fits its pane fits the new one, the others ZoomFrom(start).
    void LayoutZoomFrom(int start);
    // Whether the frame feed shows new frames in the view ("Video" on) or the picture stays.
    void SetLive(bool live) { m_bLive = live; }
    bool IsLive() const { return m_bLive; }
    // The grid's layout; it decides the centring area of a view that fills the width in
    // up-down. Set before the layout's zoom.
    void SetLayout(DisplayMode mode) { m_eLayout = mode; }
    // Whether an operator is logged in (regions may be edited).
    void SetEditAllowed(bool allowed) { m_bEditAllowed = allowed; }

    // Image size times the magnification rule.
    QSize ShownSize() const;
    // Image size times `magnify` (divided by |magnify| when it is negative).
    static QSize ShownSize(QSize image, int magnify);
    // The largest factor in -16..16 at which `image` is shown whole in `pane` (1 for 1:1,
    // never -1); -16 when not even that fits, 1 for an empty image.
    static int FitMagnify(QSize image, QSize pane);
    // Status text for a point of the viewport, or an empty string outside the image.
    QString ReadoutText(QPoint viewportPoint) const;
    // The image pixel under a point of the viewport, as the readout finds it (scroll added,
    // offset from the image's corner divided or multiplied by the magnification). Outside the
    // shown image: the point in scrolled coordinates, unconverted, and *inside false.
    QPoint ImagePoint(QPoint viewportPoint, bool* inside = nullptr) const;

    int m_nViewNo;
    int m_nMagnify;
    QRect m_rcDisplay;
    // The picture buffer, its display and overlay (the frame feed copies frames into the
    // picture; the shapes draw on the overlay). The identifiers are the view's own.
    const CImlux& Imlux() const { return m_imlux; }
    // The staging buffer a frame is converted in before it is copied to the picture, 0 without.
    long StageBuffer() const { return m_lStage; }

    CDisplayCtrl* DisplayControl() const { return m_pDisplayCtrl; }
    const Traits& ViewTraits() const { return m_traits; }
    const CProductSettings& Settings() const { return m_settings; }
    // The camera image size of the product (all views share it).
    QSize ImageSize() const;
    QPoint ScrollPosition() const;

signals:
    // The pixel under the mouse, for status pane `paneId`.
    void ReadoutChanged(int paneId, const QString& text);
    // A press made this view the active one; comes before MenuRequested (connect it directly).
    void Activated(CCameraView* view);
    // A right press asks for the camera pop-up menu at this screen position.
    void MenuRequested(QPoint globalPos);
    // Left double-click anywhere in the view.
    void DoubleClicked();
    // Right double-click anywhere in the view.
    void RightDoubleClicked();
    // The picture has a new place or size in the pane (a zoom, a new pane size).
    void DisplayPlaced();

protected:
    void InitDisplay();
    // Scroll ranges and bars for a picture of `size`; answers the pane left beside the bars.
    QSize SetScrollSizes(QSize size);
    // Applies `magnify` (in range) to the scroll sizes, the control's place and the display
    // zoom, keeping the image point `anchor` (image pixels) under the pane's centre where the
    // picture is larger than the pane.
    void ApplyMagnify(int magnify, QPointF anchor);
    // One zoom step (refused beyond the limits) about `anchor`.
    void Step(bool zoomIn, QPointF anchor);
    // The pane without scroll bars.
    QSize WholePane() const;
    // The image point under the pane's centre, kept inside the image.
    QPointF CentreImagePoint() const;
    // Places the control: centred on each axis where the shown picture fits the visible pane,
    // at the scroll position on the others.
    void PlaceDisplay();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The menu opens on the press; the context-menu request that follows stops here.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Shift+F10 and the Menu key open the camera pop-up at the view's centre (keyboard-only
    // and touch panels).
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

    const CProductSettings& m_settings;
    Traits m_traits;
    DisplayMode m_eLayout = DisplayMode::LeftRight;
    bool m_bEditAllowed = false;
    CDisplayCtrl* m_pDisplayCtrl;
    QSize m_scrollSize;
    QSize m_paneSize; // the viewport beside the scroll bars, as SetScrollSizes settled it
    bool m_bFitToPane = false;
    bool m_bInitialUpdate = false;

    // The regions of interest's mouse input, in image coordinates (ImagePoint); the views with
    // regions override them. A move comes after the readout.
    virtual void OnImageMouseMove(QPoint) {}
    virtual void OnImageLButtonDown(QPoint) {}
    virtual void OnImageLButtonUp(QPoint) {}

private:
    CImlux m_imlux;
    long m_lStage = 0;
    bool m_bLive = true;

    void RequestMenuFromKeyboard();
    void HandleMouseMove(QPoint viewportPoint);
    void HandlePress(QMouseEvent* event, QPoint viewportPoint);
    void HandleRelease(QMouseEvent* event, QPoint viewportPoint);
};
