// BMP files: the header, read before any pixel is decoded, and the pixels of every variant the
// loader accepts. A variant that cannot be decoded right is refused by the header reader, so a
// picture is never shown with wrong colours. Internal.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace img::detail {

struct BmpHeader {
    long width = 0;
    long height = 0;      // rows, always positive
    bool topDown = false; // rows stored top first (negative height in the file)
    int bits = 0;         // 1, 4, 8, 16, 24 or 32 bits per pixel
    int compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit-field masks
    std::uint64_t pixelOffset = 0;
    std::vector<cv::Vec3b> palette;       // B, G, R for 1, 4 and 8 bits
    bool greyPalette = false;             // every palette entry has R = G = B
    std::array<std::uint32_t, 3> masks{}; // red, green, blue for 16 and 32 bits
};

// Core (OS/2 1.x, 12-byte) and info headers of 40 bytes and more (OS/2 2.x, V4, V5): no
// compression at 1, 4, 8, 16, 24 and 32 bits; RLE8 and RLE4; bit-field masks at 16 and 32 bits
// whose red, green and blue masks are contiguous and do not overlap. False with the reason for
// anything else or for a file too short for its header, palette or uncompressed pixels.
bool ReadBmpHeader(const std::vector<std::uint8_t>& bytes, BmpHeader* header, std::string* why);

// The pixels of a file whose header ReadBmpHeader accepted: CV_8UC1 when the palette is grey,
// else CV_8UC3 (B, G, R), rows top first. Empty with the reason when a pixel names a colour the
// palette lacks or compressed data are broken.
cv::Mat DecodeBmp(const std::vector<std::uint8_t>& bytes, const BmpHeader& header,
                  std::string* why);

} // namespace img::detail
