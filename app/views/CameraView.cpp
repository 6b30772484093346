/*
 * Shows a camera picture in a display control inside a scroll area and handles its zoom,
 * scrolling, pixel read-out and mouse input. Zoom requests end in ApplyMagnify, which sets the
 * scroll ranges, then the scroll position, then the control's geometry. Mouse events arrive either
 * on the control, through the event filter, or on the bare viewport; both routes meet in the same
 * handlers in viewport coordinates, and ImagePoint turns these into image pixels for the hooks of
 * the derived views. Zoom factor, scroll bars and control geometry must agree, or that conversion
 * goes wrong.
 */
#include "CameraView.h"

#include "CCDViews.h"

#include "Diagnostics.h"
#include "DisplayCtrl.h"
#include "HandleCursor.h"
#include "OperatorMessage.h"
#include "ProductSettings.h"
#include "SetupFile.h"
#include "ValueForms.h"
#include "ViewGlobals.h"
#include "imaging/Imaging.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

CCameraView::CCameraView(const CProductSettings& settings, const Traits& traits, QWidget* parent)
    : QAbstractScrollArea(parent), m_nViewNo(traits.viewNo), m_nMagnify(traits.initialMagnify),
      m_settings(settings), m_traits(traits), m_pDisplayCtrl(new CDisplayCtrl(viewport())) {
    setObjectName(QString("CCDView%1").arg(traits.viewNo));
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    // The control lies over the viewport and receives the mouse events there itself; the filter
    // brings them into the handlers the viewport uses.
    m_pDisplayCtrl->installEventFilter(this);
    // The control's size in the form: the frame size of one image.
    m_pDisplayCtrl->setGeometry(0, 0, settings.FrameWidth(), settings.FrameHeight());
}

CCameraView::~CCameraView() {
    // A global is reset only if it points to this very view, so destroying one view leaves the
    // pointers to the others alone.
    if (g_pCCDView1 && static_cast<CCameraView*>(g_pCCDView1) == this)
        g_pCCDView1 = nullptr;
    if (g_pCCDView2 && static_cast<CCameraView*>(g_pCCDView2) == this)
        g_pCCDView2 = nullptr;
    if (g_pCCDView3 && static_cast<CCameraView*>(g_pCCDView3) == this)
        g_pCCDView3 = nullptr;
    if (g_pCCDView4 && static_cast<CCameraView*>(g_pCCDView4) == this)
        g_pCCDView4 = nullptr;
    // A negative key means the view keeps no zoom. The fit flag is stored beside the factor,
    // because a fitted view must fit again at the next start, when the pane may have another size.
    if (m_traits.magnifyKey >= 0) {
        WriteSetting(setup::Magnify(m_traits.magnifyKey), FormatInteger(m_nMagnify));
        WriteSetting(setup::MagnifyFit(m_traits.magnifyKey), m_bFitToPane ? "1" : "0");
    }
    // The stage buffer belongs to this view. It is released in the destructor's body, thus before
    // m_imlux, whose system it was made on, is destroyed with the members.
    if (m_lStage)
        img::Release(static_cast<img::Id>(m_lStage));
    m_lStage = 0;
}

QSize CCameraView::ImageSize() const {
    return {m_settings.m_nImageWidth, m_settings.m_nImageHeight};
}

QSize CCameraView::ShownSize() const {
    return ShownSize(ImageSize(), m_nMagnify);
}

// A positive factor multiplies and a negative one divides: 640x480 becomes 1280x960 at 2 and
// 320x240 at -2. Both 1 and -1 give full size. The factor must not be 0, which would divide by
// zero.
QSize CCameraView::ShownSize(QSize image, int magnify) {
    if (magnify > 0)
        return image * magnify;
    return {image.width() / -magnify, image.height() / -magnify};
}

// Finds the largest whole factor at which the picture fits the pane. For 640x480, a pane of
// 1300x1000 gives min(2, 2) = 2, and one of 400x300 gives -2, since 320x240 fits. An empty image
// returns early because its size is a divisor below.
int CCameraView::FitMagnify(QSize image, QSize pane) {
    if (image.isEmpty())
        return 1;
    auto fits = [&](int magnify) {
        const QSize shown = ShownSize(image, magnify);
        return shown.width() <= pane.width() && shown.height() <= pane.height();
    };
    if (fits(1)) {
        const int times = std::min(pane.width() / image.width(), pane.height() / image.height());
        return std::clamp(times, 1, kMaxMagnify);
    }
    // The smallest factor is not tested in the loop: it is the answer when nothing larger fits,
    // even if the picture is still too big for the pane.
    for (int magnify = -2; magnify > kMinMagnify; --magnify) {
        if (fits(magnify))
            return magnify;
    }
    return kMinMagnify;
}

QPoint CCameraView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSize CCameraView::SetScrollSizes(QSize size) {
    m_scrollSize = size;
    // The bars the shown size needs are decided here, each taking room from the other axis,
    // so the pane has its final size at once (Qt would show or hide them later, queued).
    const QSize whole = WholePane();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    // With a pane of 400x300, bars 15 thick and a size of 390x310, the width fits at first, the
    // height does not, and the upright bar leaves 385, so the width needs a bar too. The pane ends
    // as 385x285 with ranges 0..5 and 0..25. A third look is not needed: a bar only takes room, so
    // a "needed" cannot turn back.
    bool across = size.width() > whole.width();
    const bool upright = size.height() > whole.height() - (across ? barHeight : 0);
    across = size.width() > whole.width() - (upright ? barWidth : 0);
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(upright ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_paneSize = QSize(std::max(0, whole.width() - (upright ? barWidth : 0)),
                       std::max(0, whole.height() - (across ? barHeight : 0)));

    horizontalScrollBar()->setRange(0, std::max(0, size.width() - m_paneSize.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - m_paneSize.height()));
    horizontalScrollBar()->setPageStep(std::max(1, m_paneSize.width()));
    verticalScrollBar()->setPageStep(std::max(1, m_paneSize.height()));
    // A hundredth of the size, but at least 1: below 100 pixels the division gives 0 and the
    // single step would not move.
    horizontalScrollBar()->setSingleStep(std::max(1, size.width() / 100));
    verticalScrollBar()->setSingleStep(std::max(1, size.height() / 100));
    return m_paneSize;
}

void CCameraView::OnInitialUpdate() {
    m_bInitialUpdate = true;
    SetScrollSizes(ShownSize());
    if (m_traits.hasDisplay) {
        InitDisplay();
        img::ZoomDisplay(static_cast<img::Id>(m_imlux.m_lDisplay), m_nMagnify, m_nMagnify);
    }
    if (m_traits.hasStage && m_imlux.m_lSystem) {
        const QSize image = ImageSize();
        m_lStage = img::NewBuffer(static_cast<img::Id>(m_imlux.m_lSystem), 3, image.width(),
                                  image.height(), 8, m_imlux.m_lAttribute);
    }
    if (m_traits.magnifyKey >= 0) {
        // A stored factor outside the zoom range is taken as its nearest limit.
        const int stored = ReadSettingInteger(setup::Magnify(m_traits.magnifyKey));
        // Step adds one before it applies the factor, so the start lies one below the wanted
        // value: 3 starts from 2, and -2 from -3. A stored 0 starts from -1 and ends at 2.
        ZoomFrom(std::clamp(stored, kMinMagnify, kMaxMagnify) - 1);
        // Read after ZoomFrom, because the step inside it clears the fit flag that FitToPane sets.
        if (ReadSettingInteger(setup::MagnifyFit(m_traits.magnifyKey)) == 1)
            FitToPane();
    }
}

void CCameraView::InitDisplay() {
    const QSize image = ImageSize();
    if (!m_imlux.Init(m_pDisplayCtrl, image.width(), image.height(), 3)) {
        Report("%s: the picture buffer and display could not be made; the view stays empty\n",
               m_traits.readoutName);
        QMessageBox::warning(
            this, QString(),
            MessageWithDetail(tr("Cannot initialise the camera picture!"),
                              QString::fromLatin1(m_traits.readoutName),
                              tr("the picture buffer and display could not be made"),
                              tr("this view stays empty")));
        return;
    }
    img::Clear(static_cast<img::Id>(m_imlux.m_lImage), 0xFFFFFF);
    // Must come before the child search below, which finds just the widgets that exist by then.
    m_imlux.SetOverLay(m_pDisplayCtrl, &m_imlux.m_lSystem, &m_imlux.m_lDisplay, &m_imlux.m_lImage,
                       &m_imlux.m_lOverlay, &m_imlux.m_lKeyColor);
    // The picture widget inside the control passes the mouse on to the control.
    for (QWidget* child : m_pDisplayCtrl->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_rcDisplay = m_pDisplayCtrl->geometry();
    PlaceDisplay();
}

void CCameraView::StepMagnify(bool zoomIn) {
    Step(zoomIn, CentreImagePoint());
}

// Shows the factor one step above the given start. The start must be below kMaxMagnify, since Step
// refuses to go on from there and would lay nothing out.
void CCameraView::ZoomFrom(int start) {
    m_nMagnify = start;
    Step(true, QPointF(0, 0)); // a fresh start: the picture's top-left corner at the pane's
}

void CCameraView::Step(bool zoomIn, QPointF anchor) {
    // A step refused at a limit returns before the fit flag is cleared, so a fitted view goes on
    // fitting.
    if ((zoomIn && m_nMagnify >= kMaxMagnify) || (!zoomIn && m_nMagnify <= kMinMagnify))
        return;
    m_bFitToPane = false;
    int magnify = m_nMagnify;
    // Zero is no factor and is jumped over. Going in runs -2, -1, 2 and going out runs 2, 1, -2:
    // full size is -1 on the way in and 1 on the way out, so neither direction stops at it twice.
    if (zoomIn) {
        magnify += 1;
        if (magnify == 0)
            magnify = 2;
    } else {
        magnify -= 1;
        if (magnify == 0)
            magnify = -2;
    }
    ApplyMagnify(magnify, anchor);
}

void CCameraView::FitToPane() {
    m_bFitToPane = true;
    // The pane as it is without scroll bars: a picture that fits needs none.
    ApplyMagnify(FitMagnify(ImageSize(), WholePane()), CentreImagePoint());
}

// A fitted view ignores the start and fits the present pane; otherwise the result is one step
// above the start, as in ZoomFrom.
void CCameraView::LayoutZoomFrom(int start) {
    if (m_bFitToPane)
        FitToPane();
    else
        ZoomFrom(start);
}

// Measured without regard to the scroll bars, so the choice of bars and the fit do not depend on
// which bars are shown at the moment.
QSize CCameraView::WholePane() const {
    return contentsRect().size();
}

// Gives the image point under the pane's centre, worked out from where the control lies now, so it
// must be taken before the geometry changes. With a 640x480 image shown as 1280x960 at (-100,-50)
// in a 400x300 pane, the centre is 300,200 into the control, which is image point 150,100. The
// clamp covers a centre lying beside the picture.
QPointF CCameraView::CentreImagePoint() const {
    const QSize image = ImageSize();
    const QSize shown = m_pDisplayCtrl->size();
    if (shown.isEmpty())
        return QPointF(image.width() / 2.0, image.height() / 2.0);
    const QPointF centre(m_paneSize.width() / 2.0, m_paneSize.height() / 2.0);
    const QPointF offset = centre - QPointF(m_pDisplayCtrl->pos());
    return QPointF(
        std::clamp(offset.x() * image.width() / shown.width(), 0.0, double(image.width())),
        std::clamp(offset.y() * image.height() / shown.height(), 0.0, double(image.height())));
}

void CCameraView::ApplyMagnify(int magnify, QPointF anchor) {
    m_nMagnify = std::clamp(magnify, kMinMagnify, kMaxMagnify);
    const QSize image = ImageSize();
    const QSize shown = ShownSize();
    // The new ranges must be set before the scroll values, which would otherwise be cut to the old
    // range. Going to factor 3 with anchor 150,100 and a 400x300 pane scrolls to 150*3-200 = 250
    // and 100*3-150 = 150.
    const QSize pane = SetScrollSizes(shown);
    // Scroll so that the anchor lands under the pane's centre; the scroll bars keep the value
    // in range, and an axis that fits the pane has none to keep.
    if (!image.isEmpty()) {
        horizontalScrollBar()->setValue(
            qRound(anchor.x() * shown.width() / image.width() - pane.width() / 2.0));
        verticalScrollBar()->setValue(
            qRound(anchor.y() * shown.height() / image.height() - pane.height() / 2.0));
    }
    PlaceDisplay();
    m_pDisplayCtrl->update();
    if (m_imlux.m_lDisplay)
        img::ZoomDisplay(static_cast<img::Id>(m_imlux.m_lDisplay), m_nMagnify, m_nMagnify);
}

void CCameraView::PlaceDisplay() {
    const QSize shown = ShownSize();
    const QSize pane = SetScrollSizes(shown);
    const QPoint scroll = ScrollPosition();
    QRect rect(-scroll.x(), -scroll.y(), shown.width(), shown.height());
    // An axis that fits has scroll range 0 and is centred instead: 320 in a pane of 400 starts at
    // 40.
    if (shown.width() <= pane.width())
        rect.moveLeft((pane.width() - shown.width()) / 2);
    if (shown.height() <= pane.height())
        rect.moveTop((pane.height() - shown.height()) / 2);
    // Sets the position outright, replacing whatever scrollContentsBy moved while the ranges and
    // values changed.
    m_pDisplayCtrl->setGeometry(rect);
    emit DisplayPlaced();
}

// Turns a viewport point into an image pixel. At factor 2 and scroll 100, viewport x 50 is 150 in
// the scrolled picture and thus image x 75. Outside the control the point comes back in scrolled
// coordinates, without the zoom taken out, so a caller that needs a real pixel must check
// `inside`.
QPoint CCameraView::ImagePoint(QPoint viewportPoint, bool* inside) const {
    const QPoint point = viewportPoint + ScrollPosition();
    QRect rect = m_pDisplayCtrl->geometry();
    // A scrolled control has a negative corner; in scrolled coordinates it starts at 0.
    if (rect.left() < 0)
        rect.moveLeft(0);
    if (rect.top() < 0)
        rect.moveTop(0);
    const bool in = rect.contains(point);
    if (inside)
        *inside = in;
    if (!in)
        return point;
    int x = point.x() - rect.left();
    int y = point.y() - rect.top();
    if (m_nMagnify > 0) {
        x /= m_nMagnify;
        y /= m_nMagnify;
    } else {
        // Each screen pixel stands for several image pixels here: at -2, 10 pixels into the
        // control is image column 20, and the columns between such steps cannot be pointed at.
        x *= -m_nMagnify;
        y *= -m_nMagnify;
    }
    return {x, y};
}

// Empty when the point is outside the picture; HandleMouseMove then sends no signal. Only the
// first byte read is shown.
QString CCameraView::ReadoutText(QPoint viewportPoint) const {
    bool inside = false;
    const QPoint image = ImagePoint(viewportPoint, &inside);
    if (!inside)
        return {};
    const long x = image.x();
    const long y = image.y();
    unsigned char pixel[6] = {};
    if (m_imlux.m_lImage) // a view without a display reads nothing and shows 0
        img::ReadLine(static_cast<img::Id>(m_imlux.m_lImage), x, y, x + 1, y, pixel, sizeof(pixel));
    return QString::asprintf("%s(%ld,%ld) = %ld", m_traits.readoutName, x, y,
                             static_cast<long>(pixel[0]));
}

void CCameraView::HandleMouseMove(QPoint viewportPoint) {
    const QString text = ReadoutText(viewportPoint);
    if (!text.isEmpty())
        emit ReadoutChanged(m_traits.readoutPane, text);
    // Handle cursors show on this view; like a class cursor, ours returns unless one asks.
    CHandleCursor::SetTarget(viewport());
    CHandleCursor::BeginEvent();
    // Called between BeginEvent and EndEvent so that a handle cursor asked for by the derived view
    // counts for this move.
    OnImageMouseMove(ImagePoint(viewportPoint));
    CHandleCursor::EndEvent();
}

void CCameraView::HandlePress(QMouseEvent* event, QPoint viewportPoint) {
    emit Activated(this);
    if (event->button() == Qt::LeftButton) {
        CHandleCursor::SetTarget(viewport());
        OnImageLButtonDown(ImagePoint(viewportPoint));
    } else if (event->button() == Qt::RightButton) {
        // The menu is asked for on the press itself, so contextMenuEvent has to ignore the event
        // that the mouse causes.
        emit MenuRequested(viewport()->mapToGlobal(viewportPoint));
    }
}

void CCameraView::HandleRelease(QMouseEvent* event, QPoint viewportPoint) {
    if (event->button() == Qt::LeftButton)
        OnImageLButtonUp(ImagePoint(viewportPoint));
}

bool CCameraView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pDisplayCtrl) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The event's position is relative to the control; the control's parent is the
            // viewport, so mapToParent gives the viewport coordinates that the handlers expect.
            HandleMouseMove(m_pDisplayCtrl->mapToParent(mouse->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            HandlePress(mouse, m_pDisplayCtrl->mapToParent(mouse->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            HandleRelease(mouse, m_pDisplayCtrl->mapToParent(mouse->position().toPoint()));
            return true;
        }
        // Qt sends this in place of the second press, so OnImageLButtonDown is not called for it,
        // while the release that follows still reaches OnImageLButtonUp.
        case QEvent::MouseButtonDblClick:
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CCameraView::mousePressEvent(QMouseEvent* event) {
    // The scroll area passes on its viewport's mouse events, so the position is already in
    // viewport coordinates and needs no mapping.
    HandlePress(event, event->position().toPoint());
}

void CCameraView::mouseMoveEvent(QMouseEvent* event) {
    HandleMouseMove(event->position().toPoint());
}

void CCameraView::mouseReleaseEvent(QMouseEvent* event) {
    HandleRelease(event, event->position().toPoint());
}

void CCameraView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
    else if (event->button() == Qt::RightButton)
        emit RightDoubleClicked();
}

void CCameraView::wheelEvent(QWheelEvent* event) {
    verticalScrollBar()->triggerAction(event->angleDelta().y() >= 0
                                           ? QAbstractSlider::SliderSingleStepSub
                                           : QAbstractSlider::SliderSingleStepAdd);
    QAbstractScrollArea::wheelEvent(event);
}

void CCameraView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted whatever its reason, so it does not travel on to the parent. Only the keyboard case
    // asks for the menu; HandlePress has already done so for the mouse.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        RequestMenuFromKeyboard();
}

void CCameraView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        RequestMenuFromKeyboard();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CCameraView::RequestMenuFromKeyboard() {
    // Sent first, as in HandlePress, so the view is the active one by the time its menu is asked
    // for.
    emit Activated(this);
    emit MenuRequested(viewport()->mapToGlobal(viewport()->rect().center()));
}

// Qt calls this with the negated change of a bar's value: scrolling right by 10 gives dx = -10 and
// moves the control left. DisplayPlaced is not sent from here.
void CCameraView::scrollContentsBy(int dx, int dy) {
    m_pDisplayCtrl->move(m_pDisplayCtrl->pos() + QPoint(dx, dy));
}

void CCameraView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The size is invalid until the first SetScrollSizes; before that there is no layout to renew.
    if (!m_scrollSize.isValid())
        return;
    // A new pane size: a fitting view fits again, the others are centred in it again.
    const int fit = FitMagnify(ImageSize(), WholePane());
    // The full zoom path runs only if the fitting factor has changed; otherwise placing the
    // control again is enough.
    if (m_bFitToPane && fit != m_nMagnify)
        ApplyMagnify(fit, CentreImagePoint());
    else
        PlaceDisplay();
}
