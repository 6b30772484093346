#include "TchItemPage.h"

#include "ProductSettings.h"
#include "TchWidgets.h"
#include "TeachRecord.h"
#include "TeachViews.h"
#include "ValueForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr TchColumn kColumns[] = {kColMin, kColMax, kColOffset, kColScore, kColActual, kColScale};
const char* const kHeaders[] = {
    QT_TRANSLATE_NOOP("CTchItemPage", "Min"),
    QT_TRANSLATE_NOOP("CTchItemPage", "Max"),
    QT_TRANSLATE_NOOP("CTchItemPage", "Correction"),
    QT_TRANSLATE_NOOP("CTchItemPage", "Measured"),
    QT_TRANSLATE_NOOP("CTchItemPage", "Actual size"),
    QT_TRANSLATE_NOOP("CTchItemPage", "Pixel size"),
};

// The tables hold source texts that are only marked for translation; the lookup happens here, in
// the context they were marked with.
QString Tr(const char* text) {
    return QCoreApplication::translate("CTchItemPage", text);
}

// Turns a column bit into its position: kColScore, bit value 8, gives 3. A value that is no single
// column gives 0, the minimum column.
int ColumnIndex(TchColumn column) {
    for (int i = 0; i < 6; ++i) {
        if (kColumns[i] == column)
            return i;
    }
    return 0;
}

// The item field a column edits; null for the columns that are never filled.
double* Field(InspectionItem& item, TchColumn column) {
    switch (column) {
    case kColMin:
        return &item.MinValue;
    case kColMax:
        return &item.MaxValue;
    case kColOffset:
        return &item.OffsetValue;
    case kColScale:
        return &item.ScaleValue;
    default:
        return nullptr;
    }
}

bool IsNumberColumn(TchColumn column) {
    return column != kColScore && column != kColActual;
}

// The pixel size keeps its significant digits (a calibration of 0.0204 mm is no 0.020); the
// tolerances and corrections show three decimals.
std::string ShownValue(TchColumn column, double value) {
    return column == kColScale ? FormatSignificant6(value) : FormatFixed3(value);
}

// Operator text as a number: "abc" (and "inf", "nan") is taken as 0.
double ReadNumber(const QString& text) {
    const double value = ToDouble(text.toStdString());
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

CTchItemPage::CTchItemPage(int camera, CProductSettings* settings, CTeachViews* views,
                           const QString& title)
    : CTchPage(settings, views, title), m_nCamera(camera) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    BuildRows(grid);
    left->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    m_pNote = new QLabel;
    m_pNote->setObjectName("measureNote");
    m_pNote->setWordWrap(true);
    buttons->addWidget(m_pNote, 1);
    m_pTestButton = NewInertButton(tr("Test"));
    connect(m_pTestButton, &QPushButton::clicked, this, [this] {
        if (m_pMeasurer)
            OnTest();
    });
    buttons->addWidget(m_pTestButton);
    left->addLayout(buttons);
    left->addStretch();
    layout->addLayout(left);
    if (camera == 0)
        layout->addWidget(BuildSpareRows(), 0, Qt::AlignTop);
    layout->addStretch();
}

void CTchItemPage::BuildRows(QGridLayout* grid) {
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(Tr(kHeaders[c])), 0, 1 + c, Qt::AlignCenter);
    int line = 1;
    for (const TchItemRow& item : TchItemRows(m_nCamera)) {
        Row row;
        row.item = item;
        row.check = new QCheckBox(Tr(item.name));
        row.check->setEnabled(!item.disabled);
        connect(row.check, &QCheckBox::clicked, this, &CTchItemPage::OnCheckClicked);
        grid->addWidget(row.check, line, 0);
        if (item.subItem)
            row.check->setStyleSheet("QCheckBox { margin-left: 16px; }");
        for (int c = 0; c < 6; ++c) {
            if (!(item.cols & kColumns[c]))
                continue;
            QLineEdit* edit = NewNumberEdit();
            edit->setEnabled(!item.disabled);
            row.edits[c] = edit;
            if (IsNumberColumn(kColumns[c])) {
                grid->addWidget(NewSpinCell(edit), line, 1 + c);
            } else {
                edit->setReadOnly(true); // filled by "测试"; "实际尺寸" typed with inspection on
                grid->addWidget(edit, line, 1 + c);
            }
        }
        if (item.cols & kColScale) {
            row.calibrate = NewInertButton(tr("Calibrate"));
            const int index = static_cast<int>(m_rows.size());
            connect(row.calibrate, &QPushButton::clicked, this, [this, index] {
                if (m_pMeasurer)
                    OnCalibrate(index);
            });
            grid->addWidget(row.calibrate, line, 7);
        }
        m_rows.push_back(row);
        ++line;
    }
    if (m_nCamera == 2) { // a row of edit boxes that hold nothing
        for (int c = 0; c < 6; ++c) {
            QLineEdit* edit = NewNumberEdit();
            edit->setObjectName("spare");
            grid->addWidget(edit, line, 1 + c);
        }
    }
}

// Purely visual rows: they are kept out of m_rows, so row numbers and RowCount cover the real
// items only.
QWidget* CTchItemPage::BuildSpareRows() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(Tr(kHeaders[3])), 0, 1, Qt::AlignCenter);
    int line = 1;
    for (const char* name : TchSpareRows()) {
        auto* check = new QCheckBox(Tr(name));
        check->setEnabled(false);
        check->setObjectName("spare");
        QLineEdit* edit = NewNumberEdit();
        edit->setEnabled(false);
        edit->setFixedHeight(18);
        grid->addWidget(check, line, 0);
        grid->addWidget(edit, line, 1);
        ++line;
    }
    return box;
}

// A row out of range throws, through at(); a missing column gives null.
QLineEdit* CTchItemPage::Edit(int row, TchColumn column) const {
    return m_rows.at(row).edits[ColumnIndex(column)];
}

void CTchItemPage::OnInitDialog() {
    for (Row& row : m_rows) {
        InspectionItem& item = m_pSettings->Item(row.item.id);
        row.check->setChecked(item.IsCheck);
        for (int c = 0; c < 6; ++c) {
            if (double* field = Field(item, kColumns[c]); field && row.edits[c])
                row.edits[c]->setText(QString::fromStdString(ShownValue(kColumns[c], *field)));
        }
    }
    OnCheckClicked();
}

void CTchItemPage::OnCheckClicked() {
    bool any = false;
    for (const Row& row : m_rows)
        any = any || row.check->isChecked();
    if (m_pViews) {
        if (m_nCamera == 0)
            m_pViews->ShowHeadCircles(any);
        else
            m_pViews->EditRoi(m_nCamera, any);
    }
    m_bRegionShown = any;
    EnableApplyOk();
}

void CTchItemPage::OnSheetClosed() {
    if (m_nCamera != 0 && m_bRegionShown && m_pViews)
        m_pViews->EditRoi(m_nCamera, false);
    m_bRegionShown = false;
}

// Writes every row, changed or not. Values whose column the row does not show keep what the
// settings hold.
void CTchItemPage::TakeOver() {
    for (Row& row : m_rows) {
        InspectionItem& item = m_pSettings->Item(row.item.id);
        item.IsCheck = row.check->isChecked();
        for (int c = 0; c < 6; ++c) {
            if (double* field = Field(item, kColumns[c]); field && row.edits[c])
                *field = ReadNumber(row.edits[c]->text());
        }
    }
}

bool CTchItemPage::OnApply() {
    // The sheet applies all pages, but only the showing one stores its controls; edits left on
    // another page are not written by this apply.
    if (IsActivePage()) {
        TakeOver();
        // Page 0 saves the circles and R0 of CCD1, the others their own rectangle.
        if (m_nCamera != 0 && m_pViews)
            m_pViews->TakeRoi(m_nCamera);
        // Both saves below are recorded against this same list of the product's files.
        const std::vector<std::string> files = TeachFiles(m_pSettings->GetProductFolder());
        if (!RecordedSave("teach page " + std::to_string(m_nCamera), files,
                          [this] { return m_pSettings->SaveItemFile(m_nCamera); }))
            ReportSaveFailure(m_pSettings->ItemFilePath(m_nCamera));
        // Runs even when the item file could not be written, so one failure does not cost the
        // other save and each is reported by itself. Without views there are no regions to save.
        if (m_pViews && !RecordedSave("regions", files, [this] {
                return m_nCamera == 0 ? m_pViews->SaveShapes() : m_pViews->SaveRoi(m_nCamera);
            }))
            ReportSaveFailure(m_pSettings->GetProductFolder() + "ROI.ini");
    }
    // The base calls OnOK, which tells the sheet this page is done; it must run for pages not
    // showing and after failed saves too.
    return CTchPage::OnApply();
}

void CTchItemPage::OnOK() {
    SendPageDone();
}

void CTchItemPage::OnCancel() {
    SendPageDone();
}

// Starts from the stored settings with every item unchecked, then lays this page's rows over them.
// The other cameras' items thus keep their stored limits but are not asked for.
std::array<SItemSetting, kInspectItemCount> CTchItemPage::PageItems() const {
    std::array<SItemSetting, kInspectItemCount> items{};
    for (int i = 0; i < kInspectItemCount && i < kItemCount; ++i) {
        const InspectionItem& item = m_pSettings->Item(static_cast<ItemId>(i));
        items[i] =
            SItemSetting{false, item.MinValue, item.MaxValue, item.OffsetValue, item.ScaleValue};
    }
    for (const Row& row : m_rows) {
        SItemSetting& item = items[static_cast<std::size_t>(row.item.id)];
        item.bCheck = row.check->isChecked();
        // Field works on an InspectionItem, so the values pass through a temporary one. It starts
        // with the stored values, so a column the row lacks keeps them: a row without an offset
        // column is measured with its stored offset.
        InspectionItem edited;
        edited.MinValue = item.dMin;
        edited.MaxValue = item.dMax;
        edited.OffsetValue = item.dOffset;
        edited.ScaleValue = item.dScale;
        for (int c = 0; c < 6; ++c) {
            if (double* field = Field(edited, kColumns[c]); field && row.edits[c])
                *field = ReadNumber(row.edits[c]->text());
        }
        item.dMin = edited.MinValue;
        item.dMax = edited.MaxValue;
        item.dOffset = edited.OffsetValue;
        item.dScale = edited.ScaleValue;
    }
    return items;
}

CTchPage1::CTchPage1(CProductSettings* settings, CTeachViews* views)
    : CTchItemPage(0, settings, views, tr("Head (top) CCD1")) {}

CTchPage2::CTchPage2(CProductSettings* settings, CTeachViews* views)
    : CTchItemPage(1, settings, views, tr("Thread (head) CCD2")) {}

CTchPage3::CTchPage3(CProductSettings* settings, CTeachViews* views)
    : CTchItemPage(2, settings, views, tr("Thread (tail) CCD3")) {}
