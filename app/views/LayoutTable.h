#pragma once
// One table of the display layouts: per layout, which rows and columns of the 2 x 3 camera grid
// get room, which views are shown and the zoom each starts from, and which view, camera and
// target each capture slot feeds. The pane layout (PaneLayout), the layout's zoom
// (CMainFrame::ZoomForLayout) and the slot table (SlotFeeds) all read it.
#include "DisplayMode.h"

// How much of the room a grid row or column gets.
enum class EGridShare {
    kUntouched, // left as the last layout set it (or as reset)
    kWhole,     // the whole height, or the cameras' whole width
    kHalf,      // half of it
};

struct SLayoutGrid {
    bool bReset = false; // every grid row and column first gets no room
    bool bCamerasRow =
        false; // the outer row 0 gets the whole height, the results column the cameras
    bool bResultsBeside = false; // the results view takes a third of the width beside the cameras
    EGridShare rows[2] = {};
    EGridShare columns[3] = {};
};

// A shown view and the zoom it starts from (as CCameraView::ZoomFrom takes it).
struct SLayoutZoom {
    int nView = 0; // 1..3 (CCD1..CCD3); 0: none
    int nStart = 0;
    bool bResultsStart = false; // starts from ResultsViewZoomStart of the screen width instead
};

struct SLayoutSlot {
    int nView = 0;   // the view the slot feeds (1..3)
    int nCamera = 0; // index of the camera's flips and settings
    int nTarget = 0; // the target window laid over that view (1..3)
};

struct SLayoutRow {
    DisplayMode eMode;
    SLayoutGrid grid;
    SLayoutZoom zooms[2];
    SLayoutSlot feeds[2]; // slot 0 and slot 1
    int nUnfedView = 0;   // the thread view that no slot feeds
};

// The row of `mode`.
const SLayoutRow& LayoutRow(DisplayMode mode);
