// Display state shared by the display operations and the widget that paints it. Internal.
#pragma once

#include "imaging/Registry.h"

namespace img::detail {

// Gives the display an overlay of the shown buffer's size when one is wanted and a buffer is
// shown (a buffer of another size replaces the old overlay).
void EnsureOverlay(Id displayId, DisplayObj& d);

// A buffer's pixels as one contiguous-rows matrix (a band child's plane is copied).
cv::Mat PixelsOf(const BufferObj& b);

// Brings d.composed up to date for a widget of d.viewSize unless it is current; gives the
// part of the widget it covers (empty while nothing is shown). Under the library lock.
QRect Refresh(DisplayObj& d);

// After a new frame in the storage: the displays that show it compose it at once, so that
// their next paint is a single copy to the screen.
void ComposeShowing(const Storage& storage);

} // namespace img::detail
