#pragma once
// The item pages of the teach sheet: CCD1's head items (CTchPage1), CCD2's thread items at the
// head side (CTchPage2) and CCD3's thread items at the tail (CTchPage3). Each row shows an
// item's check box and its number columns; checking any item shows the camera's regions on
// its view for adjusting, and apply takes the rows over and saves the camera's item file and
// regions. Values are shown with three decimals; text that is not a number is taken as 0.
// Given a measurer (inspection on), "测试" measures the page's checked items on the live
// pictures and fills their "检测成绩" boxes, and a length item's "校正" turns its "实际尺寸" of
// a reference part and the pixels measured into its "图素尺寸"; without one they do nothing.
#include "ItemMeasurer.h"
#include "TchItemRows.h"
#include "TchPage.h"

#include <QString>
#include <array>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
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
    // CCD2's and CCD3's rectangle leaves its edit (and the view) with the sheet.
    void OnSheetClosed() override;

    // Row controls, for the sheet's tests and screenshots: the check box of row `row` and the
    // edit of one column (null where the row has no such column).
    QCheckBox* CheckBox(int row) const { return m_rows.at(row).check; }
    QLineEdit* Edit(int row, TchColumn column) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    // Runs when any item check box is clicked: shows the camera's regions when any is checked.
    void OnCheckClicked();

    // The live measuring of "测试" and "校正" (null: the buttons do nothing, "实际尺寸" stays
    // read-only). Must outlive the page.
    void SetMeasurer(CItemMeasurer* measurer);
    // "测试": fills the checked rows' "检测成绩" with the values the station would judge, in
    // red where they fail; the unchecked rows' boxes are emptied.
    void OnTest();
    // "校正" of row `row`: "图素尺寸" = "实际尺寸" / the item's measured length in pixels.
    void OnCalibrate(int row);
    QPushButton* TestButton() const { return m_pTestButton; }
    // The row's "校正" (null for rows without a pixel size).
    QPushButton* CalibrateButton(int row) const { return m_rows.at(row).calibrate; }
    // What the last "测试" or "校正" found, or why it could not.
    QString MeasureNote() const;

private:
    struct Row {
        TchItemRow item;
        QCheckBox* check = nullptr;
        std::array<QLineEdit*, 6> edits{}; // by column bit index
        QPushButton* calibrate = nullptr;
    };
    void BuildRows(QGridLayout* grid);
    QWidget* BuildSpareRows();
    void TakeOver();
    // Every item's settings as this page's rows hold them now; the other cameras' items
    // unchecked.
    std::array<SItemSetting, kInspectItemCount> PageItems() const;
    void ShowNote(const QString& text, bool problem);

    CItemMeasurer* m_pMeasurer = nullptr;
    QPushButton* m_pTestButton = nullptr;
    QLabel* m_pNote = nullptr;

    int m_nCamera;
    std::vector<Row> m_rows;
    bool m_bRegionShown = false; // the camera's rectangle is being edited on its view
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
