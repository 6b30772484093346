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

    // One copy of the composed picture to the screen; it is composed again only after a
    // change (a new frame is composed when it is put).
    void paintEvent(QPaintEvent* event) override {
        QRect shown;
        QImage picture; // shares the composed pixels; painted outside the lock
        {
            Guard g(Lock());
            if (DisplayObj* d = PeekDisplay(m_display)) {
                d->viewSize = size();
                shown = Refresh(*d);
                picture = d->composed;
            }
        }
        QPainter painter(this);
        // One rectangle at a time, each as the clip: with a clip of several rectangles (a
        // window above covers part of the view) Qt blends through its thread pool instead of
        // copying rows, at several times the cost.
        for (const QRect& r : event->region()) {
            const QRect part = r & shown;
            if (part.isEmpty())
                continue;
            painter.setClipRect(part);
            painter.drawImage(part.topLeft(), picture, part);
        }
        painter.setClipping(false);
        const QRegion rest = event->region() - QRegion(shown);
        for (const QRect& r : rest)
            painter.fillRect(r, Qt::black);
    }

private:
    Id m_display;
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
