#pragma once
// The opacity dialog of a target window: a slider from 1 to 255 whose dragged thumb previews
// the opacity on the target at once, an edit showing the value, and "Save", which stores it.
// Closing otherwise keeps the stored value. GUI thread only.
#include <QDialog>

class CTargetWnd;
class QLineEdit;
class QSlider;

class CTargetAlphaDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTargetAlphaDlg(CTargetWnd* target);

    QSlider* Slider() const { return m_pSlider; }
    QLineEdit* Edit() const { return m_pEdit; }
    // "Save": the slider's position becomes the target's opacity, stored; the dialog closes.
    void OnSave();

private:
    void OnThumbMoved(int position);
    // A value of 1..255 typed into the box moves the slider; anything else shows the slider's.
    void OnValueTyped();

    CTargetWnd* m_pTarget;
    QSlider* m_pSlider; // control 1330
    QLineEdit* m_pEdit; // control 1013
};
