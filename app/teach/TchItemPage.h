#pragma once
// The item pages of the teach sheet: CCD1's head items (CTchPage1), CCD2's thread items at the
// head side (CTchPage2) and CCD3's thread items at the tail (CTchPage3). Each row shows an
// item's check box and its number columns; checking any item shows the camera's regions on
// its view for adjusting, and apply takes the rows over and saves the camera's item file and
// regions. Values are shown with three decimals; text that is not a number is taken as 0.
#include "TchItemRows.h"
#include "TchPage.h"

#include <QString>
#include <array>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class CTchItemPage : public CTchPage {
    Q_OBJECT
public:
    // The page of camera 0, 1 or 2.
    CTchItemPage(int camera, CProductSettings* settings, CTeachViews* views, const QString& title);

    void OnInitDialog() override;
    bool OnApply() override;
    void OnOK() override;
    void OnCancel() override;

    // Row controls, for the sheet's tests and screenshots: the check box of row `row` and the
    // edit of one column (null where the row has no such column).
    QCheckBox* CheckBox(int row) const { return m_rows.at(row).check; }
    QLineEdit* Edit(int row, TchColumn column) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    // Runs when any item check box is clicked: shows the camera's regions when any is checked.
    void OnCheckClicked();

private:
    struct Row {
        TchItemRow item;
        QCheckBox* check = nullptr;
        std::array<QLineEdit*, 6> edits{}; // by column bit index
    };
    void BuildRows(QGridLayout* grid);
    QWidget* BuildSpareRows();
    void TakeOver();

    int m_nCamera;
    std::vector<Row> m_rows;
};

class CTchPage1 : public CTchItemPage {
    Q_OBJECT
public:
    CTchPage1(CProductSettings* settings, CTeachViews* views);
};

class CTchPage2 : public CTchItemPage {
    Q_OBJECT
public:
    CTchPage2(CProductSettings* settings, CTeachViews* views);
};

class CTchPage3 : public CTchItemPage {
    Q_OBJECT
public:
    CTchPage3(CProductSettings* settings, CTeachViews* views);
};
