/*
 * Computes the rectangles of the two results grids and the row numbers of the results grid.
 */
#include "RstLayout.h"

QRect StatGridRect(int screenWidthPx) {
    return QRect(0, 0, screenWidthPx - kCameraColumnWidthPx - 30, (kUpperRowHeightPx - 10) / 3);
}

QRect ResultGridRect(const QRect& statGrid) {
    const int y = statGrid.y() + statGrid.height() + 5;
    return QRect(0, y, statGrid.width(), kUpperRowHeightPx - statGrid.height() - 3);
}

int ResultRowCount(const CItemCounts& counts) {
    return counts[0] + counts[1] + counts[2] + 7;
}

// With 4, 3 and 2 items the title rows start at 1, 7 and 12.
int TitleRow(int camera, const CItemCounts& counts) {
    int row = 1;
    for (int c = 0; c < camera && c < 3; ++c)
        row += counts[c] + 2;
    return row;
}
