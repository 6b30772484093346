/*
 * Makes the compact controls of the teach pages, all based on one row height so that they line up
 * in a row. No signal is connected here, so any behaviour has to come from the caller.
 */
#include "TchWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kEditWidth = 64;
constexpr int kRowHeight = 22;

QToolButton* NewArrow(const char* text, const char* name) {
    auto* button = new QToolButton;
    button->setText(QString::fromUtf8(text));
    // Two arrows of 22 / 2 = 11 pixels, stacked without spacing, are exactly as high as the edit.
    button->setFixedSize(16, kRowHeight / 2);
    button->setStyleSheet("QToolButton { font-size: 7px; padding: 0px; }");
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    return button;
}

} // namespace

QLineEdit* NewNumberEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFixedSize(kEditWidth, kRowHeight);
    return edit;
}

QWidget* NewSpinCell(QLineEdit* edit) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The layout makes the cell the edit's parent, so the edit is deleted with the cell.
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(NewArrow("▲", "up"));
    arrows->addWidget(NewArrow("▼", "down"));
    row->addLayout(arrows);
    return cell;
}

QPushButton* NewInertButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setFixedHeight(kRowHeight);
    // In a dialog an auto-default button could be pressed by Enter while the operator types a
    // number.
    button->setAutoDefault(false);
    return button;
}
