/*
 * Lays two picture labels edge to edge in a widget of fixed size. Without margins or spacing the
 * widths add up exactly: 111 + 413 = 524.
 */
#include "BannerDlg.h"

#include "AppUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
QLabel* Picture(const char* file, QSize size) {
    auto* label = new QLabel;
    QPixmap pixmap(QString::fromStdString(CAppUtil::GetAppFolder() + file));
    label->setFixedSize(size);
    // A picture that cannot be loaded leaves an empty label of the same size, so the layout holds.
    // Other proportions are kept, leaving part of the label uncovered.
    if (!pixmap.isNull())
        label->setPixmap(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}
} // namespace

CBannerDlg::CBannerDlg(QWidget* parent) : QWidget(parent) {
    setObjectName("Banner103");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Picture("banner_square.bmp", {111, 111}));
    layout->addWidget(Picture("banner_wide.bmp", {413, 111}));
    setFixedSize(524, 111);
    // Opaque, so a new camera frame beneath does not make Qt paint the banner again.
    setAutoFillBackground(true);
}
