// Access to a buffer's pixels for the operations that read or write them. Internal.
#pragma once

#include "imaging/Registry.h"

namespace img::detail {

// Runs f(cv::Mat&) on the buffer's pixels: the region itself (all bands), or for a band child a
// one-channel copy of its plane, written back afterwards when `write` is set.
template <class F> void OnPixels(const BufferObj& b, bool write, F&& f) {
    cv::Mat region = b.Region();
    if (b.band < 0) {
        f(region);
        return;
    }
    cv::Mat plane;
    cv::extractChannel(region, plane, b.band);
    f(plane);
    if (write)
        cv::insertChannel(plane, region, b.band);
}

// The drawing or clearing value for a buffer: 0xRRGGBB on colour, 0..255 on one band.
inline cv::Scalar ColourOf(const BufferObj& b, double colour) {
    if (b.Bands() == 3) {
        auto v = static_cast<std::uint32_t>(static_cast<std::int64_t>(colour) & 0xFFFFFF);
        return cv::Scalar(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
    double grey = colour < 0 ? 0 : (colour > 255 ? 255 : colour);
    return cv::Scalar::all(static_cast<int>(grey + 0.5));
}

// Storage channel of band n (band 0 is red; storage is B,G,R).
inline int ChannelOfBand(long band) {
    return 2 - static_cast<int>(band);
}

} // namespace img::detail
