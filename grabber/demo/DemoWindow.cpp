/*
 * Shows a row of black panes above a status line and saves the cards' frames when S is pressed. A
 * timer polls the grabber's frame counter instead of being told of each frame. The grabber belongs
 * to the caller and must outlive the window.
 */
#include "DemoWindow.h"

#include "DemoGrabber.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CDemoWindow::CDemoWindow(CDemoGrabber& grabber, int cards, QSize paneSize)
    : m_grabber(grabber), m_nCards(std::min(cards, 4)) {
    setWindowTitle(tr("Grablet demo"));
    auto* panes = new QHBoxLayout;
    // With 6 cards, only the first four get a pane and are saved.
    for (int n = 0; n < m_nCards; ++n) {
        // Grablet draws each frame at the pane's top-left corner at the frame's size.
        m_panes[n] = new QWidget(this);
        m_panes[n]->setFixedSize(paneSize);
        m_panes[n]->setAutoFillBackground(true);
        m_panes[n]->setPalette(QPalette(Qt::black));
        panes->addWidget(m_panes[n]);
    }
    m_pStatus = new QLabel(this);
    m_pStatus->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addWidget(m_pStatus);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CDemoWindow::ShowCount);
    timer->start(500);
    // Fills the label now, as the first timeout comes half a second later.
    ShowCount();
}

void CDemoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_S) {
        SaveFrames();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Capture pauses while the files are written, so each file holds one whole frame.
void CDemoWindow::SaveFrames() {
    m_grabber.SnapExPause(1);
    QStringList saved;
    for (int n = 0; n < m_nCards; ++n) {
        CardRecord& card = m_grabber.m_pCards[n];
        const QString path =
            QDir::current().absoluteFilePath(QStringLiteral("grablet_card%1.bmp").arg(n + 1));
        // A card without a pixel buffer is skipped, and a failed save, which SaveImage reports
        // itself, leaves its path out of the list.
        if (card.pBuffer &&
            m_grabber.SaveImage(QFile::encodeName(path).constData(), card.pInfo, card.pBuffer))
            saved << path;
    }
    // The loop has no early exit, so the pause is lifted even when saves fail.
    m_grabber.SnapExPause(0);
    m_strSaved = saved.isEmpty() ? tr("Nothing saved.") : tr("Saved %1.").arg(saved.join(", "));
    ShowCount();
}

void CDemoWindow::ShowCount() {
    // m_strSaved is inserted last, so a percent sign followed by a digit in a path is not taken
    // for a placeholder.
    m_pStatus->setText(tr("Frames: %1    Press S to save each card's frame as a BMP file.  %2")
                           .arg(m_grabber.Frames())
                           .arg(m_strSaved));
}
