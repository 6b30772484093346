#pragma once
// The banner: a square logo picture and a wide name picture side by side.
#include <QWidget>

class CBannerDlg : public QWidget {
    Q_OBJECT
public:
    explicit CBannerDlg(QWidget* parent = nullptr);
};
