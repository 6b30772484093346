// Rows of packed 8-bit pixels into 32-bit 0xFFRRGGBB pixels, the layout Qt draws directly.
// Plain loops on the calling thread: a 640 x 480 frame is too small for a thread pool to pay.
// Internal.
#pragma once

#include <cstdint>

namespace img::detail {

// width packed B,G,R pixels into width 0xFFRRGGBB values.
void BgrRowToRgb32(const std::uint8_t* src, std::uint32_t* dst, int width);

// width grey values into width 0xFFVVVVVV values.
void GreyRowToRgb32(const std::uint8_t* src, std::uint32_t* dst, int width);

} // namespace img::detail
