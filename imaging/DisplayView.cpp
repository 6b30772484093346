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

    // One blit of the composed picture; it is composed again only after a change.
    void paintEvent(QPaintEvent* event) override {
        QRect shown;
        {
            Guard g(Lock());
            shown = Refresh();
        }
        QPainter painter(this);
        const QRect exposed = event->rect() & shown;
        if (!exposed.isEmpty())
            painter.drawImage(exposed.topLeft(), m_cache, exposed);
        QRegion rest = QRegion(event->rect()) - QRegion(exposed);
        for (const QRect& r : rest)
            painter.fillRect(r, Qt::black);
    }

private:
    // What m_cache was composed from: it is current while all of these are unchanged.
    struct SSource {
        std::uint64_t display = 0, image = 0, overlay = 0;
        QSize area;
        bool operator==(const SSource& o) const {
            return display == o.display && image == o.image && overlay == o.overlay &&
                   area == o.area;
        }
    };

    // Composes the part of the widget that the image covers into m_cache unless it is current;
    // gives that part (empty while nothing is shown). Under the library lock.
    QRect Refresh() {
        DisplayObj* d = PeekDisplay(m_display);
        BufferObj* b = d ? PeekBuffer(d->shown) : nullptr;
        if (!b)
            return {};
        BufferObj* ov = d->overlayShown ? PeekBuffer(d->overlay) : nullptr;
        const QRect area =
            rect() & QRect(QPoint(0, 0), ShownSize(b->rect.size(), d->zoomX, d->zoomY));
        if (area.isEmpty())
            return {};
        SSource source{d->stamp, b->storage->stamp, ov ? ov->storage->stamp : 0, area.size()};
        if (source == m_source)
            return area;
        Layers layers;
        layers.image = PixelsOf(*b);
        // An overlay that holds only the key shows nothing: no merge.
        if (ov && ov->storage->uniform != int(d->key))
            layers.overlay = PixelsOf(*ov);
        layers.lut = d->lut.data();
        layers.key = int(d->key);
        layers.zoomX = d->zoomX;
        layers.zoomY = d->zoomY;
        if (m_cache.size() != area.size())
            m_cache = QImage(area.size(), QImage::Format_RGB32);
        Compose(layers, area, &m_cache);
        m_source = source;
        return area;
    }

    Id m_display;
    QImage m_cache; // the shown part of the widget, from (0, 0)
    SSource m_source;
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
    const bool otherBuffer = d->shown != buffer;
    d->shown = buffer;
    if (buffer == kNone) {
        d->presenter.reset();
        Changed(*d);
        return true;
    }
    EnsureOverlay(display, *d);
    auto* current = static_cast<ViewPresenter*>(d->presenter.get());
    const bool otherWindow =
        !current || !current->View() || current->View()->parentWidget() != window;
    if (otherWindow)
        d->presenter = std::make_unique<ViewPresenter>(new DisplayView(display, window));
    if (otherBuffer || otherWindow)
        Changed(*d);
    return true;
}

} // namespace img
