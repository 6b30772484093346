#pragma once
// The splitter sizes of the four display layouts: which rows and columns of the 2 x 3 camera
// grid show, on a screen of W x H pixels, with the results view and the main view beyond the
// screen edges where the layout fills the screen. GUI thread only.
#include "DisplayMode.h"

class CThinSplitterWnd;

void SetGridLayout(DisplayMode mode, int W, int H, CThinSplitterWnd& outer,
                   CThinSplitterWnd& result, CThinSplitterWnd& grid);
