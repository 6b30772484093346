#pragma once
// A small pop-up that flashes one red line ("Lock Target", "Clear Target") for 0.3 s, centred
// at the top of the screen.
#include <QDialog>

class QLabel;
class QTimer;

class CNoticeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNoticeDlg(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    // Moves to the top centre of the screen, shows, and hides again after 300 ms.
    void ShowNotice();

private:
    QLabel* m_pText; // control 1331
    QTimer* m_pTimer;
};
