// The size of a TIFF image, read from its first directory without decoding any pixel. Internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace img::detail {

// "II*\0" or "MM\0*" (classic TIFF) or the same with 43 (BigTIFF).
bool HasTiffSignature(const std::vector<std::uint8_t>& bytes);

struct TiffSize {
    long width = 0;      // ImageWidth of the first image
    long height = 0;     // ImageLength of the first image
    bool turned = false; // Orientation 5 to 8: the decoded picture is height x width
};

// False with the reason when the header, the first directory or its width and length entries
// are missing, out of the file or malformed.
bool ReadTiffSize(const std::vector<std::uint8_t>& bytes, TiffSize* size, std::string* why);

} // namespace img::detail
