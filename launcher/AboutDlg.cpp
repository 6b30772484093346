/*
 * Builds the about box in its constructor: icon, version text and a default button in one row, the
 * button closing it through accept.
 */
#include "AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    // The dialog must therefore be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About Dorvik"));
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardPixmap(QStyle::SP_ComputerIcon));
    auto* text = new QLabel(tr("Dorvik version 1.0"));
    auto* ok = new QPushButton(tr("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(ok);
    setLayout(row);
}
