/*
 * Sizes a grid of panes from stored row and column wishes. The setters only record ideal and
 * minimum sizes; RecalcLayout, called directly or by a resize, runs LayoutTracks once per
 * direction and then gives each pane the crossing of its row and column. A pane shows only when
 * both have a size above 0.
 */
#include "ThinSplitterWnd.h"

#include <QResizeEvent>
#include <algorithm>

CThinSplitterWnd::CThinSplitterWnd(int rows, int columns, QWidget* parent)
    : QWidget(parent), m_rows(static_cast<std::size_t>(rows)),
      m_columns(static_cast<std::size_t>(columns)),
      m_panes(static_cast<std::size_t>(rows * columns), nullptr) {}

// Row and column must lie inside the grid. Qt hides a widget when it gets a new parent, so the
// pane appears only with the next RecalcLayout.
void CThinSplitterWnd::SetPane(int row, int column, QWidget* pane) {
    QWidget*& cell = m_panes[static_cast<std::size_t>(row * ColumnCount() + column)];
    cell = pane;
    if (pane)
        pane->setParent(this);
}

QWidget* CThinSplitterWnd::GetPane(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return nullptr;
    return m_panes[static_cast<std::size_t>(row * ColumnCount() + column)];
}

// A row outside the grid makes at() throw std::out_of_range.
void CThinSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    m_rows.at(static_cast<std::size_t>(row)).ideal = ideal;
    m_rows.at(static_cast<std::size_t>(row)).minimum = minimum;
}

void CThinSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    m_columns.at(static_cast<std::size_t>(column)).ideal = ideal;
    m_columns.at(static_cast<std::size_t>(column)).minimum = minimum;
}

void CThinSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
    current = m_rows.at(static_cast<std::size_t>(row)).current;
    minimum = m_rows.at(static_cast<std::size_t>(row)).minimum;
}

void CThinSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
    current = m_columns.at(static_cast<std::size_t>(column)).current;
    minimum = m_columns.at(static_cast<std::size_t>(column)).minimum;
}

// For a total of 1000 and ideals 400 and 300 before a last track, the sizes become 400, 300 and
// 298 at positions 0, 401 and 702.
void CThinSplitterWnd::LayoutTracks(std::vector<Track>& tracks, int total) {
    const int count = static_cast<int>(tracks.size());
    int left = std::max(0, total);
    for (int i = 0; i < count; ++i) {
        Track& t = tracks[static_cast<std::size_t>(i)];
        const bool last = i == count - 1;
        int want = last ? left : (t.ideal < t.minimum ? 0 : std::max(0, t.ideal));
        int size = std::min(want, left);
        // Here `size` is all that was left, so later tracks get nothing. With 500 in total, a
        // first track of 450 leaves 49 after the border; a last track with minimum 100 is hidden
        // and the first grows to 499. Track 0 has none before it and may stay below its minimum.
        if (size > 0 && size < t.minimum && i > 0) {
            // Below its minimum: hidden, and its room goes to the previous visible track.
            for (int k = i - 1; k >= 0; --k) {
                if (tracks[static_cast<std::size_t>(k)].current > 0) {
                    tracks[static_cast<std::size_t>(k)].current += size;
                    break;
                }
            }
            left -= size;
            size = 0;
        }
        t.current = size;
        left -= size;
        // A border separates this track from the next visible one.
        if (size > 0 && !last && left > kBorder)
            left -= kBorder;
    }
    // Positions need their own pass, because a track already sized can still grow when a later one
    // is hidden.
    int position = 0;
    for (Track& t : tracks) {
        t.position = position;
        if (t.current > 0)
            position += t.current + kBorder;
    }
}

void CThinSplitterWnd::RecalcLayout() {
    LayoutTracks(m_rows, height());
    LayoutTracks(m_columns, width());
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColumnCount(); ++c) {
            QWidget* pane = GetPane(r, c);
            if (!pane)
                continue;
            const Track& row = m_rows[static_cast<std::size_t>(r)];
            const Track& col = m_columns[static_cast<std::size_t>(c)];
            if (row.current > 0 && col.current > 0) {
                // The geometry is set before showing, so the pane never appears at its old size.
                pane->setGeometry(col.position, row.position, col.current, row.current);
                pane->show();
            } else {
                // Hidden first, so the pane gets no immediate resize event for the empty size.
                pane->hide();
                pane->setGeometry(col.position, row.position, 0, 0);
            }
        }
    }
}

void CThinSplitterWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}
