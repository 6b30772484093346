// Display state shared by the display operations and the widget that paints it. Internal.
#pragma once

#include "imaging/Registry.h"

namespace img::detail {

// Gives the display an overlay of the shown buffer's size when one is wanted and a buffer is
// shown (a buffer of another size replaces the old overlay).
void EnsureOverlay(Id displayId, DisplayObj& d);

// A buffer's pixels as one contiguous-rows matrix (a band child's plane is copied).
cv::Mat PixelsOf(const BufferObj& b);

} // namespace img::detail
