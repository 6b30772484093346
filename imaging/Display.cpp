// Displays: allocation, zoom, overlay and look-up table controls, inquiries. The widget that
// paints a display is in DisplayView.cpp.
#include "imaging/Compose.h"
#include "imaging/DisplayCore.h"
#include "imaging/Pixels.h"

#include <cmath>

namespace img {

using namespace detail;

namespace detail {

// Keeps an overlay of the same size as the shown buffer, and does nothing until one is both wanted
// and possible. When the size differs, the old overlay is removed with its drawing and the new one
// has an id of its own, so callers must ask for the id again.
void EnsureOverlay(Id displayId, DisplayObj& d) {
    if (!d.overlayWanted || d.shown == kNone)
        return;
    BufferObj* shown = PeekBuffer(d.shown);
    if (!shown)
        return;
    if (BufferObj* old = PeekBuffer(d.overlay)) {
        if (old->rect.size() == shown->rect.size())
            return;
        Remove(d.overlay);
    }
    auto overlay = std::make_unique<BufferObj>();
    overlay->storage = std::make_shared<Storage>();
    // Filled with the key, a new overlay lets the whole picture through; the uniform value set
    // below tells Refresh that there is nothing to merge.
    overlay->storage->mat =
        cv::Mat(shown->rect.height, shown->rect.width, CV_8UC1, cv::Scalar(double(d.key)));
    overlay->storage->uniform = int(d.key);
    overlay->rect = cv::Rect(0, 0, shown->rect.width, shown->rect.height);
    overlay->attribute = kAttrImage;
    d.overlay = Add(std::move(overlay), displayId);
    Changed(d);
}

cv::Mat PixelsOf(const BufferObj& b) {
    cv::Mat out;
    // Without a chosen band the result shares the memory lent by OnPixels, so callers read it
    // under the lock. A single band is cloned, so that it does not depend on the Mat lent to the
    // callback.
    OnPixels(b, false, [&](cv::Mat& m) { out = b.band < 0 ? m : m.clone(); });
    return out;
}

// Brings d.composed up to date and returns the area it covers, or an empty one when there is
// nothing to show.
QRect Refresh(DisplayObj& d) {
    BufferObj* b = PeekBuffer(d.shown);
    if (!b)
        return {};
    BufferObj* ov = d.overlayShown ? PeekBuffer(d.overlay) : nullptr;
    // The view clips the zoomed picture: 640 x 480 at zoom -2 shows as 320 x 240, and a view of
    // 300 x 200 leaves 300 x 200 to compose.
    const QRect area = QRect(QPoint(0, 0), d.viewSize) &
                       QRect(QPoint(0, 0), ShownSize(b->rect.size(), d.zoomX, d.zoomY));
    if (area.isEmpty())
        return {};
    const std::array<std::uint64_t, 3> from{d.stamp, b->storage->stamp,
                                            ov ? ov->storage->stamp : 0};
    // If the display's, picture's and overlay's stamps are unchanged, the last result is reused.
    // The size is compared as well, because the view's size is not among the stamps.
    if (from == d.composedFrom && d.composed.size() == area.size())
        return area;
    Layers layers;
    layers.image = PixelsOf(*b);
    // An overlay that holds only the key shows nothing: no merge.
    if (ov && ov->storage->uniform != int(d.key))
        layers.overlay = PixelsOf(*ov);
    layers.lut = d.lut.data();
    layers.key = int(d.key);
    layers.zoomX = d.zoomX;
    layers.zoomY = d.zoomY;
    // The image is allocated anew only for another size, so frames of a steady size reuse its
    // memory.
    if (d.composed.size() != area.size())
        d.composed = QImage(area.size(), QImage::Format_RGB32);
    Compose(layers, area, &d.composed);
    d.composedFrom = from;
    return area;
}

// Composes ahead for displays that have a presenter and a view. Comparing storages instead of ids
// also finds displays that show a child of the written buffer. Nothing is done while following is
// off.
void ComposeShowing(const Storage& storage) {
    if (!storage.followWrites)
        return;
    for (DisplayObj* d : Displays()) {
        BufferObj* b = d->presenter ? PeekBuffer(d->shown) : nullptr;
        if (b && b->storage.get() == &storage && !d->viewSize.isEmpty())
            Refresh(*d);
    }
}

} // namespace detail

namespace {

bool SetLut(DisplayObj& d, Id table) {
    BufferObj* t = FindBuffer(table, "SetDisplayOption");
    if (!t)
        return false;
    if (t->rect.width != 256)
        return Fail("SetDisplayOption", "a look-up table has 256 entries");
    // Only the first row is used, and its colours are copied into the display, so later writes to
    // the table buffer have no effect until it is set again.
    cv::Mat row = PixelsOf(*t).row(0);
    std::array<std::uint32_t, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* p = row.ptr<std::uint8_t>(0) + i * row.channels();
        // Three-channel tables are stored B, G, R; a grey table gives the same value to all three.
        std::uint32_t r = row.channels() == 3 ? p[2] : p[0];
        std::uint32_t g = row.channels() == 3 ? p[1] : p[0];
        std::uint32_t b = p[0];
        lut[size_t(i)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    if (lut != d.lut) {
        d.lut = lut;
        Changed(d);
    }
    return true;
}

} // namespace

// The last three parameters are accepted but not used.
Id NewDisplay(Id system, long /*number*/, const char* /*format*/, long /*init*/) {
    Guard g(Lock());
    if (!CheckSystem(system, "NewDisplay"))
        return kNone;
    auto d = std::make_unique<DisplayObj>();
    d->lut = StandardPalette();
    return Add(std::move(d), system);
}

bool ZoomDisplay(Id display, long zoomX, long zoomY) {
    Guard g(Lock());
    DisplayObj* d = FindDisplay(display, "ZoomDisplay");
    if (!d)
        return false;
    // Both factors are checked before either is stored, so a refused call changes nothing.
    if (std::labs(zoomX) > 64 || std::labs(zoomY) > 64)
        return Fail("ZoomDisplay", "zoom factors range from -64 to 64");
    // 0 and -1 are stored as 1, so QueryDisplay reports 1 for them and Compose never divides by
    // zero.
    zoomX = (zoomX == 0 || zoomX == -1) ? 1 : zoomX;
    zoomY = (zoomY == 0 || zoomY == -1) ? 1 : zoomY;
    if (zoomX != d->zoomX || zoomY != d->zoomY) {
        d->zoomX = zoomX;
        d->zoomY = zoomY;
        Changed(*d);
    }
    return true;
}

bool SetDisplayOption(Id display, long code, double value) {
    Guard g(Lock());
    const char* op = "SetDisplayOption";
    DisplayObj* d = FindDisplay(display, op);
    if (!d)
        return false;
    switch (code) {
    case kDispOverlay:
        if (value != kEnable && value != kDisable)
            return Fail(op, "overlay takes enable or disable");
        // The wish is kept even while nothing is shown; EnsureOverlay then returns without
        // creating a buffer and can add it on a later call.
        d->overlayWanted = value == kEnable;
        if (d->overlayWanted)
            EnsureOverlay(display, *d); // repaints when it adds one
        else if (d->overlay != kNone)
            Remove(d->overlay); // repaints through the freed buffer
        return true;
    case kDispOverlayShow:
        if (value != kEnable && value != kDisable)
            return Fail(op, "overlay showing takes enable or disable");
        // Hiding keeps the overlay buffer and its contents, unlike disabling it, which removes the
        // buffer.
        if (d->overlayShown != (value == kEnable)) {
            d->overlayShown = value == kEnable;
            Changed(*d);
        }
        return true;
    case kDispOverlayLut:
        return SetLut(*d, Id(value));
    case kDispKeyColor:
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(value >= 0 && value <= 255))
            return Fail(op, "key colour ranges from 0 to 255");
        // The fraction is cut off before comparing, so 12.7 counts as 12 and changes nothing if
        // the key is already 12.
        if (d->key != long(value)) {
            d->key = long(value);
            Changed(*d);
        }
        return true;
    default:
        return Fail(op, "unknown code " + std::to_string(code));
    }
}

bool QueryDisplay(Id display, long code, long* value) {
    Guard g(Lock());
    DisplayObj* d = FindDisplay(display, "QueryDisplay");
    if (!d)
        return false;
    if (!value)
        return Fail("QueryDisplay", "no place for the answer");
    switch (code) {
    case kDispMode:
        *value = kModeWindowed;
        return true;
    case kDispOverlayId:
        *value = d->overlay;
        return true;
    case kDispKeyColor:
        *value = d->key;
        return true;
    case kDispZoomX:
        *value = d->zoomX;
        return true;
    case kDispZoomY:
        *value = d->zoomY;
        return true;
    default:
        return Fail("QueryDisplay", "unknown code " + std::to_string(code));
    }
}

} // namespace img
