/*
 * Chooses by slot and layout alone; the global view pointers are read at each call, and a slot
 * other than 0 counts as slot 1.
 */
#include "SlotFeeds.h"

#include "CCDViews.h"
#include "ViewGlobals.h"

SSlotFeed SlotFeed(DisplayMode mode, int slot) {
    if (slot == 0)
        return {g_pCCDView1, 0, 1};
    if (mode == DisplayMode::UpDown)
        return {g_pCCDView3, 2, 3};
    return {g_pCCDView2, 1, 2};
}

CCameraView* UnfedView(DisplayMode mode) {
    if (mode == DisplayMode::UpDown)
        return g_pCCDView2;
    return g_pCCDView3;
}
