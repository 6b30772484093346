// The bitmap layout CGrablet keeps its frames in and writes to BMP files: a 40-byte
// information header followed by room for a 256-entry colour table, all little-endian.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct BitmapInfoHeader {
    std::uint32_t biSize; // 40
    std::int32_t biWidth;
    std::int32_t biHeight; // positive: rows bottom-up
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    std::uint8_t bmiColors[256 * 4];
};
#pragma pack(pop)

static_assert(sizeof(BitmapInfoHeader) == 40, "the information header is 40 bytes");
static_assert(sizeof(BitmapInfo) == 40 + 1024, "header and colour table room");

// The file header in front of the information header.
inline constexpr int kBmpFileHeaderBytes = 14;
inline constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
