// Buffer allocation, children, options, clearing and ramps.
#include "imaging/Pixels.h"

#include <cmath>

namespace img {

using namespace detail;

namespace {

constexpr long kMaxSide = 1 << 15;

// The child shares the parent's storage, so a write through either is seen by both, and the pixels
// live as long as one of them holds the storage. The rect is in coordinates of the storage, not of
// the parent.
Id AddChild(Id parent, const BufferObj& from, cv::Rect rect, int band) {
    auto child = std::make_unique<BufferObj>();
    child->storage = from.storage;
    child->rect = rect;
    child->band = band;
    child->attribute = from.attribute;
    return Add(std::move(child), parent);
}

} // namespace

// Checks all arguments before allocating, and returns kNone after reporting a failure. The new
// buffer starts as zeros and its rect covers the whole storage. Note that cv::Mat takes rows
// before columns, so height goes first.
Id NewBuffer(Id system, long bands, long width, long height, long bits, long attribute) {
    Guard g(Lock());
    const char* op = "NewBuffer";
    if (!CheckSystem(system, op))
        return kNone;
    if (bands != 1 && bands != 3)
        return Fail(op, "bands must be 1 or 3, not " + std::to_string(bands)), kNone;
    if (bits != 8)
        return Fail(op, "only 8-bit buffers exist, not " + std::to_string(bits)), kNone;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return Fail(op, "size out of range"), kNone;
    auto buffer = std::make_unique<BufferObj>();
    buffer->storage = std::make_shared<Storage>();
    buffer->storage->mat = cv::Mat::zeros(static_cast<int>(height), static_cast<int>(width),
                                          bands == 3 ? CV_8UC3 : CV_8UC1);
    buffer->rect = cv::Rect(0, 0, static_cast<int>(width), static_cast<int>(height));
    buffer->attribute = attribute;
    return Add(std::move(buffer), system);
}

Id NewBandChild(Id buffer, long band) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "NewBandChild");
    if (!b)
        return kNone;
    if (band < 0 || band >= b->Bands())
        return Fail("NewBandChild", "no band " + std::to_string(band)), kNone;
    // The child of a single-band child keeps the channel already chosen. A band of a three-band
    // buffer is mapped to its channel in the storage, and a grey buffer gives -1, which means that
    // no single channel is picked.
    int channel = b->band >= 0 ? b->band : (b->Bands() == 3 ? ChannelOfBand(band) : -1);
    return AddChild(buffer, *b, b->rect, channel);
}

Id NewRegion(Id buffer, long x, long y, long width, long height) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "NewRegion");
    if (!b)
        return kNone;
    if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > b->rect.width ||
        y + height > b->rect.height)
        return Fail("NewRegion", "region outside the buffer"), kNone;
    // The offsets add up through nested regions: a region at (10, 5) inside one at (100, 50)
    // starts at (110, 55) in the storage.
    cv::Rect rect(b->rect.x + static_cast<int>(x), b->rect.y + static_cast<int>(y),
                  static_cast<int>(width), static_cast<int>(height));
    return AddChild(buffer, *b, rect, b->band);
}

Id NewSpan(Id buffer, long offset, long size) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "NewSpan");
    if (!b)
        return kNone;
    if (offset < 0 || size < 1 || offset + size > b->rect.width)
        return Fail("NewSpan", "span outside the buffer"), kNone;
    // A span is one row high and lies in the buffer's first row, so only the width needs a check.
    cv::Rect rect(b->rect.x + static_cast<int>(offset), b->rect.y, static_cast<int>(size), 1);
    return AddChild(buffer, *b, rect, b->band);
}

// Writes *value only on success; a null pointer or an unknown code is reported as a failure.
bool QueryBuffer(Id buffer, long code, long* value) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "QueryBuffer");
    if (!b)
        return false;
    if (!value)
        return Fail("QueryBuffer", "no place for the answer");
    switch (code) {
    case kBufSizeX:
        *value = b->rect.width;
        return true;
    case kBufSizeY:
        *value = b->rect.height;
        return true;
    case kBufBands:
        *value = b->Bands();
        return true;
    case kBufFollow:
        *value = b->storage->followWrites ? kDefault : 0;
        return true;
    default:
        return Fail("QueryBuffer", "unknown code " + std::to_string(code));
    }
}

bool SetBufferOption(Id buffer, long code, double value) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "SetBufferOption");
    if (!b)
        return false;
    if (code != kBufFollow)
        return Fail("SetBufferOption", "unknown code " + std::to_string(code));
    Storage& s = *b->storage;
    // The option belongs to the storage, so setting it on a child also changes it for the parent
    // and for the other children.
    s.followWrites = value != 0;
    // A write left pending while following was off is made up for by one repaint. Clearing the
    // flag keeps the next switch-on from repainting again without a new write.
    if (s.followWrites && s.pendingWrite) {
        s.pendingWrite = false;
        RepaintShowing(s);
    }
    return true;
}

bool Clear(Id buffer, double colour) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "Clear");
    if (!b)
        return false;
    cv::Scalar value = ColourOf(*b, colour);
    Storage& s = *b->storage;
    // The uniform value describes the storage as a whole, so only a buffer that covers all of a
    // one-channel storage may use or set it; a region or a colour buffer is written each time.
    const bool whole = s.mat.channels() == 1 && b->rect == cv::Rect(0, 0, s.mat.cols, s.mat.rows);
    if (whole && s.uniform == int(value[0]))
        return true; // already so: no write, no repaint
    OnPixels(*b, true, [&](cv::Mat& m) { m.setTo(value); });
    Touched(*b);
    // Recorded after the write, so that it describes the pixels now in place. Refresh also reads
    // it to skip an overlay that holds nothing but the key.
    if (whole)
        s.uniform = int(value[0]);
    return true;
}

// Both end indices are included and count columns of this buffer. Every row and channel gets the
// same ramp, so a three-band buffer becomes a grey one.
bool FillRamp(Id buffer, long startIndex, double startValue, long endIndex, double endValue) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "FillRamp");
    if (!b)
        return false;
    if (startIndex < 0 || endIndex < startIndex || endIndex >= b->rect.width)
        return Fail("FillRamp", "index range outside the buffer");
    OnPixels(*b, true, [&](cv::Mat& m) {
        const int channels = m.channels();
        for (int y = 0; y < m.rows; ++y) {
            std::uint8_t* row = m.ptr<std::uint8_t>(y);
            for (long x = startIndex; x <= endIndex; ++x) {
                // A ramp of one index takes the start value and avoids 0 / 0.
                double t = endIndex == startIndex
                               ? 0.0
                               : double(x - startIndex) / double(endIndex - startIndex);
                // From 0 at index 0 to 10 at index 4, index 1 gives 2.5, which std::round takes to
                // 3. The clamp comes before the cast because converting a double outside the
                // byte's range is undefined.
                double v = std::round(startValue + t * (endValue - startValue));
                auto byte = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
                for (int c = 0; c < channels; ++c)
                    row[x * channels + c] = byte;
            }
        }
    });
    Touched(*b);
    return true;
}

} // namespace img
