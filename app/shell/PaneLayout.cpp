/*
 * Turns a display mode and a screen size into row and column sizes for three splitters, then lays
 * them out. A camera row or column disappears either through an ideal size of 0 or because an
 * earlier one takes all the room. The zoom choice and the layout share one width function, so both
 * reckon with the same columns.
 */
#include "PaneLayout.h"

#include "ThinSplitterWnd.h"

int ResultsViewCamerasWidth(int W) {
    return 2 * W / 3;
}

// W = 1920 gives columns of 640 and so -3; 0 starts at W = 1956, where 1304 / 2 is 652.
int ResultsViewZoomStart(int W) {
    // 1:1 when a 640-pixel picture and its frame fit the camera's third, else 1:2.
    return ResultsViewCamerasWidth(W) / 2 >= 652 ? 0 : -3;
}

void SetGridLayout(DisplayMode mode, int W, int H, CThinSplitterWnd& outer,
                   CThinSplitterWnd& result, CThinSplitterWnd& grid) {
    // Column 2 needs no reset: as the last one it takes what is left, whatever its ideal size.
    auto resetGrid = [&grid] {
        for (int i = 0; i < 2; ++i) {
            grid.SetRowInfo(i, 0, 0);
            grid.SetColumnInfo(i, 0, 0);
        }
    };
    switch (mode) {
    case DisplayMode::LeftRight:
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, W, W);
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(1, W / 2, 1);
        break;
    case DisplayMode::OnlyLeft:
        resetGrid();
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(1, W, 1);
        break;
    case DisplayMode::OnlyRight:
        resetGrid();
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(2, W, 1);
        break;
    case DisplayMode::UpDown:
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, W, W);
        grid.SetRowInfo(0, H / 2, 1);
        grid.SetColumnInfo(1, W, 1);
        grid.SetRowInfo(1, H / 2, 1);
        break;
    case DisplayMode::ResultsView:
        resetGrid();
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, ResultsViewCamerasWidth(W), 1);
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(1, ResultsViewCamerasWidth(W) / 2, 1);
        grid.SetColumnInfo(2, ResultsViewCamerasWidth(W) / 2, 1);
        break;
    }
    // The setters only store numbers, and a splitter whose own size stays the same gets no resize
    // event.
    outer.RecalcLayout();
    result.RecalcLayout();
    grid.RecalcLayout();
}
