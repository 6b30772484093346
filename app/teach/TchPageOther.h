#pragma once
// The teach sheet's "其它设定" page: head shape and brightness (shown only; they change by
// editing "HdMs.ini"), the acceptance score of the head pattern, the switch that shows CCD1's
// pattern region "R0" for adjusting, and a frame with the taught pattern. Apply teaches a new
// pattern from the live CCD1 image inside "R0", saves it as "HdPat.mod" and restores it.
#include "TchPage.h"

#include <QRect>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

class CTchPageOther : public CTchPage {
    Q_OBJECT
public:
    // Size of the pattern frame.
    static constexpr int kFrameWidth = 300;
    static constexpr int kFrameHeight = 250;

    CTchPageOther(CProductSettings* settings, CTeachViews* views);

    void OnInitDialog() override;
    bool OnApply() override;

    QRadioButton* ShapeButton(int shape) const { return m_pShapes.at(shape); }
    QRadioButton* DarkButton() const { return m_pDark; }
    QRadioButton* BrightButton() const { return m_pBright; }
    QLineEdit* ScoreEdit() const { return m_pScore; }
    QCheckBox* RegionCheck() const { return m_pRegion; }
    QLabel* PatternFrame() const { return m_pFrame; }

    // Refreshes the score and fits the frame to the loaded pattern (the page's 1 ms timer).
    void OnTimer();
    void OnRegionClicked();

    QRect m_rcFrame; // the frame's initial rectangle, in the frame holder's coordinates
    int m_nZoom = 1; // zoom of the pattern display
    bool m_bPatternShown = false;

private:
    QWidget* BuildHeadGroup();
    void ShowPatternNow();

    std::array<QRadioButton*, 4> m_pShapes{};
    QRadioButton* m_pDark = nullptr;
    QRadioButton* m_pBright = nullptr;
    QLineEdit* m_pScore = nullptr;
    QCheckBox* m_pRegion = nullptr;
    QLabel* m_pFrame = nullptr;
    QTimer* m_pTimer = nullptr;
};
