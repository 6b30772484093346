#pragma once
// Moves one camera frame from its shared-memory slot into a view's display buffer, mirrored as
// the view's flips ask: vertical flip by the bottom-first put, horizontal flip by putting into
// the staging buffer and mirroring left to right into the display buffer.
//
// A view buffer of another size than the 640 x 480 slot gets the frame centred in black (the
// parts that do not fit are cut); the put never reads beyond the slot. GUI thread only (the
// fitting uses one shared scratch frame).
#include <cstddef>

struct CFlipPair {
    bool horizontal = false;
    bool vertical = false;
};

// `slot` holds kFrameSlotBytes bytes. `display` and `stage` are colour buffers of
// width x height. Returns false when the imaging library refused the put (e.g. no buffer).
bool TransferSlot(const unsigned char* slot, long display, long stage, CFlipPair flips, int width,
                  int height);
