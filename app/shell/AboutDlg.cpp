/*
 * Builds one row of icon, text and button; clicking the button accepts and closes the dialog.
 */
#include "AboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("关于 Torvane"));
    auto* icon = new QLabel;
    // Without a window icon the style's computer picture is used instead.
    icon->setPixmap(qApp->windowIcon().isNull() ? style()->standardPixmap(QStyle::SP_ComputerIcon)
                                                : qApp->windowIcon().pixmap(32, 32));
    auto* text = new QLabel(tr("Torvane 1.0 版"));
    auto* ok = new QPushButton(tr("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    // The stretch gives spare width to the text.
    row->addWidget(text, 1);
    row->addWidget(ok);
    setLayout(row);
}
