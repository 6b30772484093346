#pragma once
// The about box: the program icon, "Torvane version 1.0" and one button.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
