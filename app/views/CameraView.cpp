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
    m_pDisplayCtrl->installEventFilter(this);
    // The control's size in the form: the frame size of one image.
    m_pDisplayCtrl->setGeometry(0, 0, settings.FrameWidth(), settings.FrameHeight());
}

CCameraView::~CCameraView() {
    if (g_pCCDView1 && static_cast<CCameraView*>(g_pCCDView1) == this)
        g_pCCDView1 = nullptr;
    if (g_pCCDView2 && static_cast<CCameraView*>(g_pCCDView2) == this)
        g_pCCDView2 = nullptr;
    if (g_pCCDView3 && static_cast<CCameraView*>(g_pCCDView3) == this)
        g_pCCDView3 = nullptr;
    if (g_pCCDView4 && static_cast<CCameraView*>(g_pCCDView4) == this)
        g_pCCDView4 = nullptr;
    if (m_traits.magnifyKey >= 0)
        WriteSetting(setup::Magnify(m_traits.magnifyKey), FormatInteger(m_nMagnify));
    if (m_lStage)
        img::Release(static_cast<img::Id>(m_lStage));
    m_lStage = 0;
}

QSize CCameraView::ImageSize() const {
    return {m_settings.m_nImageWidth, m_settings.m_nImageHeight};
}

QSize CCameraView::ShownSize() const {
    QSize image = ImageSize();
    if (m_nMagnify > 0)
        return image * m_nMagnify;
    return {image.width() / -m_nMagnify, image.height() / -m_nMagnify};
}

QPoint CCameraView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CCameraView::SetScrollSizes(QSize size) {
    m_scrollSize = size;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - view.height()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, size.width() / 100));
    verticalScrollBar()->setSingleStep(std::max(1, size.height() / 100));
}

void CCameraView::OnInitialUpdate() {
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
        m_nMagnify = std::clamp(stored, kMinMagnify, kMaxMagnify) - 1;
        StepMagnify(true);
    }
}

void CCameraView::InitDisplay() {
    const QSize image = ImageSize();
    if (!m_imlux.Init(m_pDisplayCtrl, image.width(), image.height(), 3)) {
        Report("%s: the picture buffer and display could not be made; the view stays empty\n",
               m_traits.readoutName);
        QMessageBox::warning(
            this, QString(),
            MessageWithDetail(tr("初始化摄像图像组件失败!"),
                              QString::fromLatin1(m_traits.readoutName),
                              tr("the picture buffer and display could not be made"),
                              tr("this view stays empty")));
        return;
    }
    img::Clear(static_cast<img::Id>(m_imlux.m_lImage), 0xFFFFFF);
    m_imlux.SetOverLay(m_pDisplayCtrl, &m_imlux.m_lSystem, &m_imlux.m_lDisplay, &m_imlux.m_lImage,
                       &m_imlux.m_lOverlay, &m_imlux.m_lKeyColor);
    // The picture widget inside the control passes the mouse on to the control.
    for (QWidget* child : m_pDisplayCtrl->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_rcDisplay = m_pDisplayCtrl->geometry();
    QRect rect = m_rcDisplay;
    const QSize shown = ShownSize();
    const int dx = g_nScreenWidth / 2 - shown.width();
    const int dy = g_nScreenHeight - shown.height();
    if (dx > 0)
        rect.translate(dx / 2, 0);
    if (dy > 0)
        rect.translate(0, dy / 2);
    rect.setSize(shown);
    m_pDisplayCtrl->setGeometry(rect);
}

void CCameraView::StepMagnify(bool zoomIn) {
    if ((zoomIn && m_nMagnify >= kMaxMagnify) || (!zoomIn && m_nMagnify <= kMinMagnify))
        return;
    if (zoomIn) {
        m_nMagnify += 1;
        if (m_nMagnify == 0)
            m_nMagnify = 2;
    } else {
        m_nMagnify -= 1;
        if (m_nMagnify == 0)
            m_nMagnify = -2;
    }
    const QSize shown = ShownSize();
    SetScrollSizes(shown);
    const QPoint scroll = ScrollPosition();

    QRect rect(-scroll.x(), -scroll.y(), shown.width(), shown.height());
    if (shown.width() <= m_rcDisplay.width() || shown.height() <= m_rcDisplay.height()) {
        QSize area(g_nScreenWidth / 2, g_nScreenHeight);
        if (m_traits.fullWidthInUpDown && m_eLayout == DisplayMode::UpDown)
            area = QSize(g_nScreenWidth, g_nScreenHeight / 2);
        if (area.width() > shown.width())
            rect.moveLeft((area.width() - shown.width()) / 2);
        if (area.height() > shown.height())
            rect.moveTop((area.height() - shown.height()) / 2);
    }
    m_pDisplayCtrl->setGeometry(rect);
    m_pDisplayCtrl->update();
    if (m_imlux.m_lDisplay)
        img::ZoomDisplay(static_cast<img::Id>(m_imlux.m_lDisplay), m_nMagnify, m_nMagnify);
}

void CCameraView::ZoomFrom(int start) {
    m_nMagnify = start;
    StepMagnify(true);
}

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
        x *= -m_nMagnify;
        y *= -m_nMagnify;
    }
    return {x, y};
}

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
    OnImageMouseMove(ImagePoint(viewportPoint));
    CHandleCursor::EndEvent();
}

void CCameraView::HandlePress(QMouseEvent* event, QPoint viewportPoint) {
    emit Activated(this);
    if (event->button() == Qt::LeftButton) {
        CHandleCursor::SetTarget(viewport());
        OnImageLButtonDown(ImagePoint(viewportPoint));
    } else if (event->button() == Qt::RightButton) {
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
    emit Activated(this);
    emit MenuRequested(viewport()->mapToGlobal(viewport()->rect().center()));
}

void CCameraView::scrollContentsBy(int dx, int dy) {
    m_pDisplayCtrl->move(m_pDisplayCtrl->pos() + QPoint(dx, dy));
}

void CCameraView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_scrollSize.isValid())
        SetScrollSizes(m_scrollSize);
}
