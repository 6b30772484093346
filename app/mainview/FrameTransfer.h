#pragma once
// Moves one camera frame from its shared-memory slot into a view's display buffer, mirrored as
// the view's flips ask: vertical flip by the bottom-first put, horizontal flip by putting into
// the staging buffer and mirroring left to right into the display buffer.
//
// A view buffer of another size than the 640 x 480 slot gets the frame centred in black (the
// parts that do not fit are cut); the put never reads beyond the slot. GUI thread only (the
// fitting and the consistent copy use shared scratch frames).
#include <cstddef>
#include <cstdint>

struct SCaptureStatus;

struct CFlipPair {
    bool horizontal = false;
    bool vertical = false;
};

// `slot` holds kFrameSlotBytes bytes. `display` and `stage` are colour buffers of
// width x height. Returns false when the imaging library refused the put (e.g. no buffer).
// Copies whatever the slot holds at the moment, which may mix two grabs.
bool TransferSlot(const unsigned char* slot, long display, long stage, CFlipPair flips, int width,
                  int height);

// A sequence no complete frame has (complete frames have even sequences): "nothing shown yet",
// and the answer of a transfer without a status section.
constexpr std::uint64_t kNoFrameSequence = 1;

enum class ESlotTransfer {
    kShown,     // a whole frame was put into the display buffer
    kUnchanged, // the slot still holds the frame already shown; nothing was copied or put
    kBusy,      // no whole frame could be copied (the writer kept writing); nothing was put
    kRefused,   // the imaging library refused the put
};

struct SSlotTransfer {
    ESlotTransfer eResult = ESlotTransfer::kRefused;
    std::uint64_t nSequence = kNoFrameSequence; // the sequence the display buffer now shows
};

// Transfers slot `slotIndex` (pixels at `slot`) whole: copies it under the slot's sequence lock
// in `status` into a scratch frame and puts that as TransferSlot does, so the shown frame is
// always one grab. `shownSequence` is the sequence the display buffer shows (kNoFrameSequence
// forces a transfer, e.g. after a change of flips): while the slot's last complete frame is
// that one (a write under way does not count until it ends), the slot is neither copied nor
// put. Without a status section (`status` null) the slot is put
// unconditionally as TransferSlot does and the answer's sequence is kNoFrameSequence. After
// kBusy or kRefused the answer's sequence is `shownSequence`, so the next call tries again.
SSlotTransfer TransferSlotConsistent(const SCaptureStatus* status, int slotIndex,
                                     const unsigned char* slot, long display, long stage,
                                     CFlipPair flips, int width, int height,
                                     std::uint64_t shownSequence = kNoFrameSequence);
