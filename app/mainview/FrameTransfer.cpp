#include "FrameTransfer.h"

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
    fitted.assign(rowBytes * static_cast<std::size_t>(height), 0);
    const int copyWidth = std::min(width, kFrameWidth);
    const int copyHeight = std::min(height, kFrameHeight);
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
    const long format = flips.vertical ? img::kPackedBgrBottomUp : img::kPackedBgr;
    if (!flips.horizontal)
        return img::PutFrame(static_cast<img::Id>(display), format, frame);
    return img::PutFrame(static_cast<img::Id>(stage), format, frame) &&
           img::Mirror(static_cast<img::Id>(stage), static_cast<img::Id>(display),
                       img::kMirrorLeftRight);
}
