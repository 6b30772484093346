#pragma once
// Which camera view, camera and target each capture slot feeds in a layout, as the layout
// table (LayoutTable.h) says: slot 0 feeds CCD1 (camera 0, target 1); slot 1 feeds CCD3
// (camera 2, target 3) in the up-down layout and CCD2 (camera 1, target 2) in the others. The
// frame transfer, the health marks, the target lock and the alignment figures all go by it.
// GUI thread only.
#include "DisplayMode.h"

class CCameraView;

struct SSlotFeed {
    CCameraView* pView = nullptr; // the view (g_pCCDView1..3), null when it does not exist
    int nCamera = 0;              // index of the camera's flips and settings
    int nTarget = 0;              // the target window laid over that view (1..3)
};

constexpr int kFedSlots = 2;

// `slot` is 0 or 1.
SSlotFeed SlotFeed(DisplayMode mode, int slot);
// The thread view that no slot feeds in `mode` (CCD3 beside CCD2, CCD2 in up-down).
CCameraView* UnfedView(DisplayMode mode);
