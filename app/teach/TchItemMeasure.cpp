// The item pages' live measuring: "测试" and "校正" (inspection on).
#include "ShownNames.h"
#include "TchItemPage.h"

#include "ValueForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

const char* const kFailStyle = "color: rgb(255, 32, 32);";

// Waits with the busy cursor while the measurer takes the frames (a few frame periods).
class CBusyCursor {
public:
    // Qt stacks override cursors, so each set needs its restore; the destructor does it on every
    // way out of the scope.
    CBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The results count items from 1 and ItemId from 0: the item with ItemId value 0 is found as
// nItemId 1. Null when the part has no result for the item.
const SInspectedItem* FindItem(const SInspectedPart& part, ItemId id) {
    for (const SInspectedItem& item : part.items)
        if (item.nItemId == static_cast<int>(id) + 1)
            return &item;
    return nullptr;
}

} // namespace

void CTchItemPage::SetMeasurer(CItemMeasurer* measurer) {
    m_pMeasurer = measurer;
    for (int row = 0; row < RowCount(); ++row) {
        // Rows without this column give null and are passed over. A disabled row stays read-only
        // even with a measurer.
        if (QLineEdit* actual = Edit(row, kColActual))
            actual->setReadOnly(!measurer || !m_rows[row].check->isEnabled());
    }
}

QString CTchItemPage::MeasureNote() const {
    return m_pNote->text();
}

void CTchItemPage::ShowNote(const QString& text, bool problem) {
    m_pNote->setText(text);
    m_pNote->setStyleSheet(problem ? kFailStyle : "");
}

void CTchItemPage::OnTest() {
    for (int row = 0; row < RowCount(); ++row) {
        if (QLineEdit* score = Edit(row, kColScore)) {
            score->clear();
            score->setToolTip(QString());
            score->setStyleSheet(QString());
        }
    }
    bool anyChecked = false;
    for (const Row& row : m_rows)
        anyChecked = anyChecked || row.check->isChecked();
    if (!anyChecked) {
        ShowNote(tr("Check the items to test first."), true);
        return;
    }
    SLiveMeasurement measured;
    {
        CBusyCursor busy;
        measured = m_pMeasurer->MeasureLive(PageItems());
    }
    if (!measured.bMeasured) {
        ShowNote(tr("No live pictures from the cameras: nothing was measured."), true);
        return;
    }
    if (!measured.part.bPartPresent) {
        ShowNote(tr("No part: the head pattern was not found."), true);
        return;
    }
    int count = 0, failed = 0;
    for (int row = 0; row < RowCount(); ++row) {
        const Row& r = m_rows[row];
        QLineEdit* score = Edit(row, kColScore);
        const SInspectedItem* item = FindItem(measured.part, r.item.id);
        if (!score || !r.check->isChecked() || !item)
            continue;
        ++count;
        const bool pass = item->eVerdict == EItemVerdict::kPass;
        failed += pass ? 0 : 1;
        const QString hint = ReasonTeachHint(item->strReason);
        score->setText(item->eVerdict != EItemVerdict::kError
                           ? QString::number(item->dValue, 'f', ItemValueDecimals(r.item.id))
                       : hint.isEmpty() ? tr("Error")
                                        : hint);
        score->setToolTip(ShownReason(item->strReason));
        score->setStyleSheet(pass ? QString() : QString(kFailStyle));
    }
    ShowNote(failed == 0 ? tr("Items measured: %1, all pass.").arg(count)
                         : tr("Items measured: %1, failing: %2.").arg(count).arg(failed),
             failed != 0);
}

void CTchItemPage::OnCalibrate(int row) {
    QLineEdit* actualEdit = Edit(row, kColActual);
    QLineEdit* scaleEdit = Edit(row, kColScale);
    if (!actualEdit || !scaleEdit)
        return;
    const Row& r = m_rows.at(row);
    const QString name = r.check->text();
    const QString text = actualEdit->text().trimmed();
    bool number = false;
    const double actual = text.toDouble(&number);
    if (text.isEmpty()) {
        ShowNote(tr("%1: enter the reference part's actual size in mm first.").arg(name), true);
        return;
    }
    if (!number || !std::isfinite(actual)) {
        ShowNote(tr("%1: \"%2\" is not a size; enter the actual size in mm, e.g. 9.000.")
                     .arg(name, text),
                 true);
        return;
    }
    if (actual <= 0) {
        ShowNote(tr("%1: the actual size must be greater than 0 mm.").arg(name), true);
        return;
    }
    std::array<SItemSetting, kInspectItemCount> items = PageItems();
    const auto index = static_cast<std::size_t>(r.item.id);
    items[index].bCheck = true; // measured for its pixels, whether checked or not
    SLiveMeasurement measured;
    {
        CBusyCursor busy;
        measured = m_pMeasurer->MeasureLive(items);
    }
    if (!measured.bMeasured) {
        ShowNote(tr("No live pictures from the cameras: nothing was measured."), true);
        return;
    }
    if (!measured.result.bPartPresent) {
        ShowNote(tr("No part: the head pattern was not found."), true);
        return;
    }
    const SItemResult& result = measured.result.items[index];
    if (result.eVerdict == EVerdict::kError || !result.bHasValue || !(result.dValuePx > 0)) {
        ShowNote(tr("%1 could not be measured: %2")
                     .arg(name, result.strReason.empty() ? tr("no length found")
                                                         : ShownReason(result.strReason)),
                 true);
        return;
    }
    const double pixelSize = actual / result.dValuePx;
    const std::string shown = FormatSignificant6(pixelSize);
    if (ToDouble(shown) <= 0) {
        ShowNote(tr("%1: %2 mm per pixel is too small to be stored.")
                     .arg(name, QString::number(pixelSize, 'g', 6)),
                 true);
        return;
    }
    scaleEdit->setText(QString::fromStdString(shown));
    EnableApplyOk();
    ShowNote(tr("%1: %2 mm / %3 pixels = %4 mm per pixel (stored when the page is applied).")
                 .arg(name, QString::number(actual, 'f', 3),
                      QString::number(result.dValuePx, 'f', 1), QString::fromStdString(shown)),
             false);
}
