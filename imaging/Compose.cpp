/*
 * Renders a picture with an optional palette overlay into 32-bit screen pixels. Compose drops an
 * overlay that cannot be used, then takes a fast path that converts whole rows at zoom 1 or a
 * general path that looks up the source of each shown pixel. ToImage wraps this for a single
 * buffer without an overlay, holding the lock while the pixels are read.
 */
#include "imaging/Compose.h"
#include "imaging/ConvertRows.h"
#include "imaging/DisplayCore.h"

#include <cstring>
#include <vector>

namespace img::detail {
namespace {

// Zoom must not be 0 here or in Source. Shrinking rounds down: 5 pixels at zoom -2 show as 2,
// taken from sources 0 and 2, so Source never leaves the picture for a position inside the shown
// size.
int Shown(int size, long zoom) {
    return zoom > 0 ? size * int(zoom) : size / int(-zoom);
}

int Source(int shown, long zoom) {
    return zoom > 0 ? shown / int(zoom) : shown * int(-zoom);
}

// Overlay pixels other than the key replace the picture; eight keys at a time are skipped.
void OverlayRow(const std::uint8_t* ov, std::uint32_t* dst, int width, const std::uint32_t* lut,
                int key) {
    // The multiplication repeats the key in all eight bytes: key 5 gives 0x0505050505050505.
    const std::uint64_t keys = 0x0101010101010101ull * std::uint8_t(key);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t eight;
        // Copied with memcpy because the row may start at an address not aligned for 64 bits.
        std::memcpy(&eight, ov + x, 8);
        if (eight == keys)
            continue;
        for (int i = 0; i < 8; ++i)
            if (ov[x + i] != key)
                dst[x + i] = lut[ov[x + i]];
    }
    for (; x < width; ++x)
        if (ov[x] != key)
            dst[x] = lut[ov[x]];
}

// Row by row on this thread: a frame is converted and merged while its rows are in the cache.
void ComposeOneToOne(const Layers& l, const QRect& a, QImage* out) {
    const int channels = l.image.channels();
    for (int y = 0; y < a.height(); ++y) {
        // The picture's offset counts channels, the overlay's does not, since it has one byte per
        // pixel.
        const std::uint8_t* src = l.image.ptr<std::uint8_t>(a.y() + y) + a.x() * channels;
        auto* dst = reinterpret_cast<std::uint32_t*>(out->scanLine(y));
        if (channels == 3)
            BgrRowToRgb32(src, dst, a.width());
        else
            GreyRowToRgb32(src, dst, a.width());
        if (!l.overlay.empty())
            OverlayRow(l.overlay.ptr<std::uint8_t>(a.y() + y) + a.x(), dst, a.width(), l.lut,
                       l.key);
    }
}

void ComposeZoomed(const Layers& l, const QRect& a, QImage* out) {
    std::vector<int> columns(size_t(a.width()));
    // The column mapping is the same for each row, so its divisions are done once.
    for (int i = 0; i < a.width(); ++i)
        columns[size_t(i)] = Source(a.x() + i, l.zoomX);
    const bool colour = l.image.channels() == 3;
    for (int y = 0; y < a.height(); ++y) {
        const int sy = Source(a.y() + y, l.zoomY);
        const std::uint8_t* src = l.image.ptr<std::uint8_t>(sy);
        const std::uint8_t* ov = l.overlay.empty() ? nullptr : l.overlay.ptr<std::uint8_t>(sy);
        auto* dst = reinterpret_cast<std::uint32_t*>(out->scanLine(y));
        for (int i = 0; i < a.width(); ++i) {
            const int sx = columns[size_t(i)];
            if (ov && ov[sx] != l.key) {
                dst[i] = l.lut[ov[sx]];
            } else if (colour) {
                const std::uint8_t* p = src + sx * 3;
                dst[i] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            } else {
                const std::uint32_t v = src[sx];
                dst[i] = 0xFF000000u | v << 16 | v << 8 | v;
            }
        }
    }
}

} // namespace

QSize ShownSize(cv::Size size, long zoomX, long zoomY) {
    return QSize(Shown(size.width, zoomX), Shown(size.height, zoomY));
}

void Compose(const Layers& layers, const QRect& area, QImage* out) {
    if (area.isEmpty() || layers.image.empty())
        return;
    Layers l = layers;
    // Both paths index the overlay with the picture's coordinates, so another size could read
    // outside it. The Layers copy keeps this change from the caller.
    if (!l.overlay.empty() && (l.overlay.size() != l.image.size() || !l.lut))
        l.overlay = cv::Mat();
    if (l.zoomX == 1 && l.zoomY == 1)
        ComposeOneToOne(l, area, out);
    else
        ComposeZoomed(l, area, out);
}

} // namespace img::detail

namespace img {

QImage ToImage(Id buffer, long zoom) {
    using namespace detail;
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "ToImage");
    if (!b)
        return {};
    // Both mean natural size; 0 would otherwise divide by zero in Source.
    if (zoom == 0 || zoom == -1)
        zoom = 1;
    if (std::labs(zoom) > 64) {
        Fail("ToImage", "zoom factors range from -64 to 64");
        return {};
    }
    Layers layers;
    layers.image = PixelsOf(*b);
    layers.zoomX = layers.zoomY = zoom;
    QSize size = ShownSize(layers.image.size(), zoom, zoom);
    // Strong shrinking can leave nothing: a side of 32 pixels at zoom -64 gives 0.
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    Compose(layers, QRect(QPoint(0, 0), size), &out);
    return out;
}

} // namespace img
