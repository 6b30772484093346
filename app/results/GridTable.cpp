#include "GridTable.h"

#include "GridMetrics.h"

#include <QFont>
#include <QPaintDevice>
#include <QTableWidget>

#include <algorithm>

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
    const int columns = std::min<int>(m_nColumns, static_cast<int>(fit.columnTwips.size()));
    for (int c = 0; c < columns; ++c) {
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
            QTableWidgetItem* item = Cell(r, c);
            QFont font = m_pGrid->font();
            font.setPixelSize(CellTextPixels(size, dpi, r == 0));
            font.setBold(r == 0);
            item->setFont(font);
        }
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

void CGridTable::MergeRow(int row) {
    if (!IsReady() || row < 0 || row >= m_nRows)
        return;
    QStringList texts;
    for (int c = 0; c < m_nColumns; ++c)
        texts << Cell(row, c)->text();
    for (const CMergeRun& run : MergeRuns(texts))
        m_pGrid->setSpan(row, run.first, 1, run.count);
}

QTableWidgetItem* CGridTable::Cell(int row, int column) {
    if (!IsReady() || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
        return nullptr;
    QTableWidgetItem* item = m_pGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_pGrid->setItem(row, column, item);
        // Every cell carries its colours: the skin's light text never lands on a light cell.
        item->setBackground(QColor(Qt::white));
        item->setForeground(QColor(Qt::black));
    }
    return item;
}
