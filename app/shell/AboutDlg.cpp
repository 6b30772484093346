/*
 * Builds the whole dialog in its constructor: one row holding the icon, the text, which takes the
 * spare width, and a default button that closes through accept.
 */
#include "AboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Torvane"));
    auto* icon = new QLabel;
    // When the application has no window icon, the style's computer icon is used instead.
    icon->setPixmap(qApp->windowIcon().isNull() ? style()->standardPixmap(QStyle::SP_ComputerIcon)
                                                : qApp->windowIcon().pixmap(32, 32));
    auto* text = new QLabel(tr("Torvane version 1.0"));
    auto* ok = new QPushButton(tr("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(ok);
    // The widgets were created without a parent; setLayout makes them children of the dialog,
    // which then deletes them.
    setLayout(row);
}
