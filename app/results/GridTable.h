#pragma once
// Layout helper over one grid: table size, row heights and column widths, fonts, centring,
// header colours, cell colours and texts, and merged rows. Every operation does nothing while
// no grid is attached or the grid has no rows or columns. Does not own the grid. GUI thread only.
#include <QColor>
#include <QString>

#include <vector>

class QPaintDevice;
class QTableWidget;
class QTableWidgetItem;

class CGridTable {
public:
    CGridTable() = default;
    virtual ~CGridTable() = default;

    void AttachGrid(QTableWidget* grid);
    // Stores and applies the size when both are above 0 (columns first, then rows).
    void SetTableSize(int rows, int columns);
    // Row heights and column widths from the grid's window size; `dc` gives the dots per inch
    // (none: sizes are left as they are).
    void FitRowsAndColumns(const QPaintDevice* dc, double headerPercent,
                           const std::vector<double>& percents);
    // Font size of every cell; row 0 bold and 1.2 times larger; none below kMinCellTextPx.
    void FitFonts(double m, double n, const std::vector<double>& percents);
    void CenterCells();
    // Makes every row at least as high as its texts need in their columns (a text wraps at
    // most onto further lines, never is cut). Where the rows then overflow the grid, the
    // columns narrow by the vertical scroll bar's width, so no column hides under it. Call it
    // once the texts are set; later one-line texts (values) fit the rows FitFonts made.
    void FitRowsToTexts();
    // Background of row 0 from column 1 on and of all of column 0.
    void ColorHeaders(const QColor& color);
    // Background of a cell, with black or white text, whichever reads on it.
    void SetCellColor(int row, int column, const QColor& color);
    void SetCellText(int row, int column, const QString& text);
    // Shows equal neighbouring texts of the row as one cell.
    void MergeRow(int row);

    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }

private:
    bool IsReady() const { return m_pGrid && m_nRows > 0 && m_nColumns > 0; }
    // The cell's item, created on first use (black on white); null outside the table.
    QTableWidgetItem* Cell(int row, int column);

    int m_nRows = 0;
    int m_nColumns = 0;
    QTableWidget* m_pGrid = nullptr;
};
