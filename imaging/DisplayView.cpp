// The widget that shows a display inside the caller's window, and ShowInWindow.
#include "imaging/Compose.h"
#include "imaging/DisplayCore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace img {

using namespace detail;

namespace {

// Covers its parent window and paints the display's buffer and overlay at the zoom from the
// top-left corner; the rest is black. Mouse input goes through to the window.
class DisplayView : public QWidget {
public:
    DisplayView(Id display, QWidget* window) : QWidget(window), m_display(display) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QRect shown;
        {
            Guard g(Lock());
            shown = ComposeExposed(event->rect());
        }
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), m_cache);
        QRegion rest = QRegion(event->rect()) - QRegion(shown);
        for (const QRect& r : rest)
            painter.fillRect(r, Qt::black);
    }

private:
    // Composes the part of `exposed` that the image covers into m_cache; gives that part.
    QRect ComposeExposed(const QRect& exposed) {
        DisplayObj* d = PeekDisplay(m_display);
        BufferObj* b = d ? PeekBuffer(d->shown) : nullptr;
        if (!b)
            return {};
        Layers layers;
        layers.image = PixelsOf(*b);
        BufferObj* ov = d->overlayShown ? PeekBuffer(d->overlay) : nullptr;
        if (ov)
            layers.overlay = PixelsOf(*ov);
        layers.lut = d->lut.data();
        layers.key = int(d->key);
        layers.zoomX = d->zoomX;
        layers.zoomY = d->zoomY;
        QRect area =
            exposed & QRect(QPoint(0, 0), ShownSize(layers.image.size(), d->zoomX, d->zoomY));
        if (area.isEmpty())
            return {};
        if (m_cache.size() != area.size())
            m_cache = QImage(area.size(), QImage::Format_RGB32);
        Compose(layers, area, &m_cache);
        return area;
    }

    Id m_display;
    QImage m_cache;
};

class ViewPresenter : public Presenter {
public:
    explicit ViewPresenter(DisplayView* view) : m_view(view) {}
    ~ViewPresenter() override {
        if (!m_view)
            return;
        if (QThread::currentThread() == m_view->thread())
            delete m_view.data();
        else
            m_view->deleteLater();
    }
    void Invalidate() override {
        if (!m_view)
            return;
        if (QThread::currentThread() == m_view->thread()) {
            m_view->update();
            return;
        }
        QPointer<DisplayView> view = m_view;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view] {
                if (view)
                    view->update();
            },
            Qt::QueuedConnection);
    }
    DisplayView* View() const { return m_view.data(); }

private:
    QPointer<DisplayView> m_view;
};

} // namespace

bool ShowInWindow(Id display, Id buffer, QWidget* window) {
    Guard g(Lock());
    const char* op = "ShowInWindow";
    DisplayObj* d = FindDisplay(display, op);
    if (!d)
        return false;
    if (buffer != kNone && !FindBuffer(buffer, op))
        return false;
    if (buffer != kNone && !window)
        return Fail(op, "no window");
    if (window && QThread::currentThread() != window->thread())
        return Fail(op, "windows are only touched on the GUI thread");
    d->shown = buffer;
    if (buffer == kNone) {
        d->presenter.reset();
        return true;
    }
    EnsureOverlay(display, *d);
    auto* current = static_cast<ViewPresenter*>(d->presenter.get());
    if (!current || !current->View() || current->View()->parentWidget() != window)
        d->presenter = std::make_unique<ViewPresenter>(new DisplayView(display, window));
    d->presenter->Invalidate();
    return true;
}

} // namespace img
