/*
 * Puts the sizes, fonts, colours and merges worked out by GridMetrics onto a QTableWidget.
 * AttachGrid and SetTableSize come first, as the other methods do nothing while IsReady is false.
 * FitRowsAndColumns sets the base sizes, FitFonts may raise rows for its font, and FitRowsToTexts
 * raises them further for wrapped text. That last step reads texts, fonts, widths and spans, so it
 * belongs after the calls that set them, MergeRow included.
 */
#include "GridTable.h"

#include "GridMetrics.h"
#include "ResultColours.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {
// The room a cell's text leaves to the grid lines and the item's margins, across.
constexpr int kCellMarginPx = 8;
} // namespace

void CGridTable::AttachGrid(QTableWidget* grid) {
    m_pGrid = grid;
}

void CGridTable::SetTableSize(int rows, int columns) {
    if (!m_pGrid || rows <= 0 || columns <= 0)
        return;
    m_nRows = rows;
    m_nColumns = columns;
    m_pGrid->setColumnCount(columns);
    m_pGrid->setRowCount(rows);
}

void CGridTable::FitRowsAndColumns(const QPaintDevice* dc, double headerPercent,
                                   const std::vector<double>& percents) {
    if (!IsReady() || !dc)
        return;
    const double dpiY = dc->logicalDpiY();
    const double dpiX = dc->logicalDpiX();
    const CGridFit fit =
        FitGridSizes(m_pGrid->width(), m_pGrid->height(), m_nRows, headerPercent, percents, dpiY);
    // The grid keeps twips; the widget takes whole pixels of the same device.
    if (fit.headerRowTwips >= 0)
        m_pGrid->setRowHeight(0, TwipsToPixels(fit.headerRowTwips, dpiY));
    for (int r = 1; r < m_nRows && fit.rowTwips >= 0; ++r)
        m_pGrid->setRowHeight(r, TwipsToPixels(fit.rowTwips, dpiY));
    // Columns without a percent keep their width, and percents beyond the last column are ignored.
    const int columns = std::min<int>(m_nColumns, static_cast<int>(fit.columnTwips.size()));
    for (int c = 0; c < columns; ++c) {
        // Without this check a negative size would become 0 pixels and hide the column.
        if (fit.columnTwips[c] >= 0)
            m_pGrid->setColumnWidth(c, TwipsToPixels(fit.columnTwips[c], dpiX));
    }
}

void CGridTable::FitFonts(double m, double n, const std::vector<double>& percents) {
    if (!IsReady())
        return;
    const double size = FitFontSize(m_pGrid->width(), m, n, percents);
    if (size <= 0.0)
        return;
    const double dpi = m_pGrid->logicalDpiY();
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c) {
            // Cell creates what is missing, so cells still empty get the font too and text set
            // later shows in it. It cannot return null here, because the indices stay inside the
            // table.
            QTableWidgetItem* item = Cell(r, c);
            QFont font = m_pGrid->font();
            font.setPixelSize(CellTextPixels(size, dpi, r == 0));
            font.setBold(r == 0);
            item->setFont(font);
        }
        // One line of the row's text, with a little air, whatever the fitted row height.
        const QFontMetrics metrics(Cell(r, 0)->font());
        m_pGrid->setRowHeight(r, std::max(m_pGrid->rowHeight(r), metrics.height() + 4));
    }
}

void CGridTable::FitRowsToTexts() {
    if (!IsReady())
        return;
    int total = 0;
    for (int r = 0; r < m_nRows; ++r)
        total += m_pGrid->rowHeight(r);
    // Rows higher than the inside of the frame bring up a vertical scroll bar, so the columns give
    // up its width in proportion. With 1000 pixels inside and a 16 pixel bar, a column of 200
    // becomes 196. Each call narrows them again while the rows overflow, so set the widths anew
    // before calling.
    if (total > m_pGrid->height() - 2 * m_pGrid->frameWidth()) {
        const int bar = m_pGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pGrid);
        const int width = m_pGrid->width() - 2 * m_pGrid->frameWidth();
        if (width > bar)
            for (int c = 0; c < m_nColumns; ++c)
                m_pGrid->setColumnWidth(c, m_pGrid->columnWidth(c) * (width - bar) / width);
    }
    for (int r = 0; r < m_nRows; ++r) {
        int needed = 0;
        for (int c = 0; c < m_nColumns;) {
            // A merged text wraps within the width of all its columns, so those widths are summed.
            // The minimum of 1 makes sure the loop moves on.
            const int span = std::max(1, m_pGrid->columnSpan(r, c)); // covered cells skipped
            QTableWidgetItem* item = m_pGrid->item(r, c);
            int width = 0;
            for (int k = c; k < std::min(m_nColumns, c + span); ++k)
                width += m_pGrid->columnWidth(k);
            c += span;
            if (!item || item->text().isEmpty())
                continue;
            // The height of 10000 is just ample room: the width alone decides where the text
            // wraps, and the box returned has the height it needs. The width is held to at least 1
            // for columns narrower than the margin.
            const QRect box =
                QFontMetrics(item->font())
                    .boundingRect(QRect(0, 0, std::max(1, width - kCellMarginPx), 10000),
                                  Qt::AlignCenter | Qt::TextWordWrap, item->text());
            needed = std::max(needed, box.height() + 4);
        }
        // Rows only grow here, so the heights fitted earlier remain the minimum.
        if (needed > m_pGrid->rowHeight(r))
            m_pGrid->setRowHeight(r, needed);
    }
}

void CGridTable::CenterCells() {
    if (!IsReady())
        return;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c)
            Cell(r, c)->setTextAlignment(Qt::AlignCenter);
    }
}

void CGridTable::ColorHeaders(const QColor& color) {
    if (!IsReady())
        return;
    // Starts at column 1 because the loop over the rows colours the corner cell.
    for (int c = 1; c < m_nColumns; ++c)
        SetCellColor(0, c, color);
    for (int r = 0; r < m_nRows; ++r)
        SetCellColor(r, 0, color);
}

void CGridTable::SetCellColor(int row, int column, const QColor& color) {
    if (QTableWidgetItem* item = Cell(row, column)) {
        item->setBackground(color);
        // The skin's text colour is meant for its own dark cells; a coloured cell carries text
        // that reads on it.
        item->setForeground(ReadableTextColor(color));
    }
}

void CGridTable::SetCellText(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = Cell(row, column))
        item->setText(text);
}

// Merges neighbouring cells with equal text, so the row's texts have to be set first. Missing
// cells are created with empty text, which does not merge.
void CGridTable::MergeRow(int row) {
    if (!IsReady() || row < 0 || row >= m_nRows)
        return;
    QStringList texts;
    for (int c = 0; c < m_nColumns; ++c)
        texts << Cell(row, c)->text();
    for (const CMergeRun& run : MergeRuns(texts))
        m_pGrid->setSpan(row, run.first, 1, run.count);
}

// Returns null outside the table, which lets SetCellText and SetCellColor ignore a bad index. An
// existing item comes back with its colours untouched; a new one belongs to the grid after
// setItem, so callers must not delete it.
QTableWidgetItem* CGridTable::Cell(int row, int column) {
    if (!IsReady() || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
        return nullptr;
    QTableWidgetItem* item = m_pGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_pGrid->setItem(row, column, item);
        // Every cell carries its colours: the skin's light text never lands on a light cell.
        item->setBackground(colours::kCell);
        item->setForeground(QColor(Qt::black));
    }
    return item;
}
