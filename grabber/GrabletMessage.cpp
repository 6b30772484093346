/*
 * Sends a message to the first outlet that applies: the installed reporter, a modal box, or
 * standard error. The reporter is shared between threads, so g_reporterMutex covers both its
 * replacement and its copying.
 */
#include "GrabletMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_reporterMutex;
GrabletReporter g_reporter;

} // namespace

void SetGrabletReporter(GrabletReporter reporter) {
    std::lock_guard<std::mutex> lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

void ShowGrabletMessage(const QString& text, const QString& caption, GrabletIcon icon) {
    // The call goes to a copy after the lock is released, so a reporter may itself call
    // SetGrabletReporter or ShowGrabletMessage without deadlock.
    GrabletReporter reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(caption, text);
        return;
    }
    auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (gui && QThread::currentThread() == gui->thread()) {
        QMessageBox box(icon == GrabletIcon::Warning ? QMessageBox::Warning : QMessageBox::Critical,
                        caption, text, QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
                 caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}
