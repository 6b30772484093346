#pragma once
// The splitter sizes of the four display layouts: which rows and columns of the 2 x 3 camera
// grid show, on a screen of W x H pixels, with the results view and the main view beyond the
// screen edges where the layout fills the screen. GUI thread only.
#include "DisplayMode.h"

class CThinSplitterWnd;

// "Results View": the width of the two camera columns (the results view takes the rest) and
// the zoom the camera views start from (as CCameraView::ZoomFrom takes it).
int ResultsViewCamerasWidth(int W);
int ResultsViewZoomStart(int W);

void SetGridLayout(DisplayMode mode, int W, int H, CThinSplitterWnd& outer,
                   CThinSplitterWnd& result, CThinSplitterWnd& grid);
