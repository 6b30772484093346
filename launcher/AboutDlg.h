#pragma once
// The launcher's about box: the program icon, "Dorvik 1.0 版" and one button. Modeless; it
// deletes itself when closed.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
