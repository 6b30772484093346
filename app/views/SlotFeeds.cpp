/*
 * Looks up a layout's row in the layout table and turns its view numbers into the global view
 * pointers as they stand at the call; a number outside 1..3 gives null.
 */
#include "SlotFeeds.h"

#include "CCDViews.h"
#include "LayoutTable.h"
#include "ViewGlobals.h"

namespace {
CCameraView* ViewNumbered(int number) {
    switch (number) {
    case 1:
        return g_pCCDView1;
    case 2:
        return g_pCCDView2;
    case 3:
        return g_pCCDView3;
    default:
        return nullptr;
    }
}
} // namespace

SSlotFeed SlotFeed(DisplayMode mode, int slot) {
    // Any slot but 0 reads as slot 1.
    const SLayoutSlot& feed = LayoutRow(mode).feeds[slot == 0 ? 0 : 1];
    return {ViewNumbered(feed.nView), feed.nCamera, feed.nTarget};
}

CCameraView* UnfedView(DisplayMode mode) {
    return ViewNumbered(LayoutRow(mode).nUnfedView);
}
