/*
 * Keeps one frameless window for reuse: SetText changes its line, ShowNotice places and shows it,
 * and a single-shot timer hides it.
 */
#include "NoticeDlg.h"

#include "ViewGlobals.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CNoticeDlg::CNoticeDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_pText(new QLabel(tr("targeting"))), m_pTimer(new QTimer(this)) {
    setObjectName("Notice151");
    m_pText->setObjectName("Text1331");
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setStyleSheet("color: red; font-size: 20px; font-weight: bold;");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    setFixedSize(220, 50);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &QWidget::hide);
}

void CNoticeDlg::SetText(const QString& text) {
    m_pText->setText(text);
}

QString CNoticeDlg::Text() const {
    return m_pText->text();
}

void CNoticeDlg::ShowNotice() {
    move(g_nScreenWidth / 2 - width() / 2, 10);
    show();
    // Starting a running timer restarts it, so a second notice within the 300 ms stays up for its
    // own full time.
    m_pTimer->start(300);
}
