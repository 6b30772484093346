/*
 * Turns a layout's table row into sizes for the three splitters and has them laid out once all
 * sizes are set.
 */
#include "PaneLayout.h"

#include "LayoutTable.h"
#include "ThinSplitterWnd.h"

int ResultsViewCamerasWidth(int W) {
    return 2 * W / 3;
}

// A width of 1956 gives 1304 for the cameras, 652 for each, and so 0; 1920 gives 640 for each, and
// so -3.
int ResultsViewZoomStart(int W) {
    // 1:1 when a 640-pixel picture and its frame fit the camera's third, else 1:2.
    return ResultsViewCamerasWidth(W) / 2 >= 652 ? 0 : -3;
}

void SetGridLayout(DisplayMode mode, int W, int H, CThinSplitterWnd& outer,
                   CThinSplitterWnd& result, CThinSplitterWnd& grid) {
    const SLayoutGrid& layout = LayoutRow(mode).grid;
    // Untouched entries keep what an earlier layout left, so the zeroing has to come before the
    // new sizes. Column 2 is not zeroed here.
    if (layout.bReset) {
        for (int i = 0; i < 2; ++i) {
            grid.SetRowInfo(i, 0, 0);
            grid.SetColumnInfo(i, 0, 0);
        }
    }
    const int cameras = layout.bResultsBeside ? ResultsViewCamerasWidth(W) : W;
    if (layout.bCamerasRow) {
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, cameras, layout.bResultsBeside ? 1 : cameras);
    }
    for (int row = 0; row < 2; ++row)
        if (layout.rows[row] != EGridShare::kUntouched)
            grid.SetRowInfo(row, layout.rows[row] == EGridShare::kWhole ? H : H / 2, 1);
    for (int column = 0; column < 3; ++column)
        if (layout.columns[column] != EGridShare::kUntouched)
            grid.SetColumnInfo(column,
                               layout.columns[column] == EGridShare::kWhole ? cameras : cameras / 2,
                               1);
    outer.RecalcLayout();
    result.RecalcLayout();
    grid.RecalcLayout();
}
