#pragma once
// A splitter of fixed rows and columns whose panes are sized from per-row and per-column ideal
// and minimum sizes, with thin (1 pixel) borders between visible panes.
//
// Layout of one direction (rows top to bottom, columns left to right): every row but the last
// gets its ideal size, or nothing when its ideal size is below its minimum; the last row takes
// what is left. A row that would end up smaller than its minimum is hidden and its space goes
// to the row before it. Rows that no longer fit get nothing. Hidden panes are not shown.
// GUI thread only.
#include <QWidget>

#include <vector>

class CThinSplitterWnd : public QWidget {
    Q_OBJECT
public:
    CThinSplitterWnd(int rows, int columns, QWidget* parent = nullptr);

    static constexpr int kBorder = 1;

    // Places `pane` (reparented to the splitter) in the cell; the splitter owns it.
    void SetPane(int row, int column, QWidget* pane);
    QWidget* GetPane(int row, int column) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    // Current (laid-out) size and minimum of a row or column.
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int column, int& current, int& minimum) const;

    // Lays the panes out again for the current size.
    void RecalcLayout();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }

    struct Track {
        int ideal = 100;
        int minimum = 0;
        int current = 0;
        int position = 0;
    };
    // Sizes and positions of `tracks` for a total length; exposed for tests.
    static void LayoutTracks(std::vector<Track>& tracks, int total);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<Track> m_rows;
    std::vector<Track> m_columns;
    std::vector<QWidget*> m_panes; // row-major
};
