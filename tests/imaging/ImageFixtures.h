// Small hand-built BMP and TIFF files for the file tests: every header field is set here, so a
// test shows exactly which variant it feeds the loader.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace test {

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v, bool big = false) {
    for (int i = 0; i < 2; ++i)
        out.push_back(std::uint8_t(v >> (8 * (big ? 1 - i : i))));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v, bool big = false) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * (big ? 3 - i : i))));
}

struct BmpSpec {
    std::uint32_t headerSize = 40; // 12: OS/2 1.x core header
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: rows top first
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::array<std::uint8_t, 3>> palette; // B, G, R
    std::vector<std::uint32_t> masks; // red, green, blue: after a 40-byte header, else inside
    std::vector<std::vector<std::uint8_t>> rows; // in file order, unpadded; or one RLE stream
};

inline std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
    const bool core = s.headerSize == 12;
    const std::uint32_t entry = core ? 3 : 4;
    const std::uint32_t extraMasks =
        (!core && s.headerSize == 40) ? std::uint32_t(s.masks.size()) * 4 : 0;
    const std::uint32_t offset =
        14 + s.headerSize + extraMasks + std::uint32_t(s.palette.size()) * entry;
    std::vector<std::uint8_t> out = {'B', 'M'};
    Put32(out, 0); // file size, not checked by readers
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, s.headerSize);
    if (core) {
        Put16(out, std::uint32_t(s.width));
        Put16(out, std::uint32_t(s.height));
        Put16(out, 1);
        Put16(out, s.bits);
    } else {
        Put32(out, std::uint32_t(s.width));
        Put32(out, std::uint32_t(s.height));
        Put16(out, 1);
        Put16(out, s.bits);
        Put32(out, s.compression);
        Put32(out, 0);
        Put32(out, 2835);
        Put32(out, 2835);
        Put32(out, std::uint32_t(s.palette.size()));
        Put32(out, 0);
        for (std::uint32_t m : s.masks)
            Put32(out, m);
        out.resize(14 + s.headerSize + extraMasks, 0);
    }
    for (const auto& c : s.palette) {
        out.insert(out.end(), c.begin(), c.end());
        if (!core)
            out.push_back(0);
    }
    const bool rle = s.compression == 1 || s.compression == 2;
    for (const auto& row : s.rows) {
        out.insert(out.end(), row.begin(), row.end());
        while (!rle && (out.size() - offset) % 4 != 0)
            out.push_back(0);
    }
    return out;
}

// An uncompressed one-strip TIFF of 8-bit grey pixels (rows top first), in either byte order.
// The header may claim another size than the pixels have.
inline std::vector<std::uint8_t> MakeTiff(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& pixels,
                                          std::uint16_t orientation = 1, bool big = false) {
    constexpr std::uint32_t kShort = 3, kLong = 4;
    struct Entry {
        std::uint16_t tag;
        std::uint32_t type, value;
    };
    const std::uint32_t entries = 10;
    const std::uint32_t dataAt = 8 + 2 + entries * 12 + 4;
    const Entry table[entries] = {
        {256, kLong, width},  {257, kLong, height},        {258, kShort, 8},
        {259, kShort, 1}, // no compression
        {262, kShort, 1}, // black is zero
        {273, kLong, dataAt}, {274, kShort, orientation},  {277, kShort, 1},
        {278, kLong, height}, {279, kLong, width * height}};
    std::vector<std::uint8_t> out = {std::uint8_t(big ? 'M' : 'I'), std::uint8_t(big ? 'M' : 'I')};
    Put16(out, 42, big);
    Put32(out, 8, big);
    Put16(out, entries, big);
    for (const Entry& e : table) {
        Put16(out, e.tag, big);
        Put16(out, e.type, big);
        Put32(out, 1, big);
        if (e.type == kShort) {
            Put16(out, e.value, big);
            Put16(out, 0, big);
        } else {
            Put32(out, e.value, big);
        }
    }
    Put32(out, 0, big); // no further directory
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace test
