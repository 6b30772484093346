/*
 * Puts a camera frame into a display buffer, fitted to the picture size and flipped as asked.
 * TransferSlotConsistent decides whether a copy is needed and, given a status section, first takes
 * the frame into a private buffer; TransferSlot then fits and draws it. Both working buffers are
 * static and shared by all calls, so calls must not overlap.
 */
#include "FrameTransfer.h"

#include "CaptureStatus.h"
#include "FrameSection.h"
#include "imaging/Imaging.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The slot's frame centred in a width x height black picture, rows top first.
const unsigned char* FitFrame(const unsigned char* slot, int width, int height) {
    static std::vector<unsigned char> fitted;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kFrameBytesPerPixel;
    // Clears the whole picture to black each time, so borders hold nothing from an earlier frame.
    // The returned pointer is valid until the next call.
    fitted.assign(rowBytes * static_cast<std::size_t>(height), 0);
    const int copyWidth = std::min(width, kFrameWidth);
    const int copyHeight = std::min(height, kFrameHeight);
    // In each direction at least one offset is 0. A picture 100 pixels wider than the frame gets
    // dstX 50 and srcX 0; one 100 narrower gets srcX 50 and dstX 0, cutting both sides equally.
    const int srcX = (kFrameWidth - copyWidth) / 2, srcY = (kFrameHeight - copyHeight) / 2;
    const int dstX = (width - copyWidth) / 2, dstY = (height - copyHeight) / 2;
    for (int row = 0; row < copyHeight; ++row) {
        std::memcpy(fitted.data() + rowBytes * static_cast<std::size_t>(dstY + row) +
                        static_cast<std::size_t>(dstX) * kFrameBytesPerPixel,
                    slot + FramePixelOffset(0, srcX, srcY + row),
                    static_cast<std::size_t>(copyWidth) * kFrameBytesPerPixel);
    }
    return fitted.data();
}

} // namespace

bool TransferSlot(const unsigned char* slot, long display, long stage, CFlipPair flips, int width,
                  int height) {
    if (!slot || width <= 0 || height <= 0)
        return false;
    const unsigned char* frame =
        (width == kFrameWidth && height == kFrameHeight) ? slot : FitFrame(slot, width, height);
    // The vertical flip costs no extra pass: the same rows are merely declared as bottom-up.
    const long format = flips.vertical ? img::kPackedBgrBottomUp : img::kPackedBgr;
    if (!flips.horizontal)
        return img::PutFrame(static_cast<img::Id>(display), format, frame);
    // Mirroring needs a source image, so the frame goes to the stage first. If that fails, the
    // display is not touched.
    return img::PutFrame(static_cast<img::Id>(stage), format, frame) &&
           img::Mirror(static_cast<img::Id>(stage), static_cast<img::Id>(display),
                       img::kMirrorLeftRight);
}

SSlotTransfer TransferSlotConsistent(const SCaptureStatus* status, int slotIndex,
                                     const unsigned char* slot, long display, long stage,
                                     CFlipPair flips, int width, int height,
                                     std::uint64_t shownSequence) {
    SSlotTransfer answer;
    answer.nSequence = shownSequence;
    if (!status) {
        answer.nSequence = kNoFrameSequence;
        answer.eResult = TransferSlot(slot, display, stage, flips, width, height)
                             ? ESlotTransfer::kShown
                             : ESlotTransfer::kRefused;
        return answer;
    }
    // The answer keeps the caller's sequence, so a refused call does not count as a shown frame.
    if (!slot || slotIndex < 0 || slotIndex >= kCaptureStatusSlots)
        return answer;
    // The last complete frame's sequence (a write under way does not count yet).
    const std::uint64_t complete = PublishedFrames(*status, slotIndex) * 2;
    // Sequences of whole frames are even: three published frames give 6, and a view already
    // showing 6 needs no copy.
    if (complete == shownSequence) {
        answer.eResult = ESlotTransfer::kUnchanged;
        return answer;
    }
    // Copying here first keeps a frame that changes during the copy from reaching the display.
    static std::vector<unsigned char> scratch(kFrameSlotBytes);
    const std::uint64_t copied =
        CopySlotConsistent(*status, slotIndex, slot, scratch.data(), kFrameSlotBytes);
    // An odd sequence means no whole frame was obtained. The old sequence is returned, so the next
    // call tries again.
    if (copied & 1u) {
        answer.eResult = ESlotTransfer::kBusy;
        return answer;
    }
    if (!TransferSlot(scratch.data(), display, stage, flips, width, height))
        return answer;
    answer.eResult = ESlotTransfer::kShown;
    // The copied sequence is stored, not complete, because a newer frame may have been published
    // between the check and the copy.
    answer.nSequence = copied;
    return answer;
}
