/*
 * Finds the size and orientation of a TIFF's first image by walking the header and the first
 * directory in memory. The signature is checked first, because CTiffReader takes the byte order
 * from byte 0 unasked. Classic and BigTIFF files then share one path that differs in the field
 * sizes chosen up front, and ranges are checked before they are read. A failure writes the reason
 * and leaves the caller's size untouched.
 */
#include "imaging/TiffHeader.h"

#include <limits>

namespace img::detail {
namespace {

constexpr std::uint16_t kTagWidth = 256;
constexpr std::uint16_t kTagLength = 257;
constexpr std::uint16_t kTagOrientation = 274;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeLong8 = 16; // BigTIFF only

// Bounds-checked reads in the file's byte order.
class CTiffReader {
public:
    explicit CTiffReader(const std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes), m_bLittle(bytes[0] == 'I') {}
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        // Subtracting after the first test cannot wrap, while offset + count could with a 64-bit
        // offset from the file.
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    // Caller checked Has(offset, size).
    std::uint64_t Get(std::uint64_t offset, int size) const {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            // The bytes 01 00 read as 1 in a little-endian file and as 256 in a big-endian one.
            const int shift = m_bLittle ? 8 * i : 8 * (size - 1 - i);
            value |= std::uint64_t(m_bytes[std::size_t(offset) + std::size_t(i)]) << shift;
        }
        return value;
    }
    std::uint64_t Size() const { return m_bytes.size(); }

private:
    // Held by reference: the vector must outlive the reader.
    const std::vector<std::uint8_t>& m_bytes;
    bool m_bLittle;
};

} // namespace

bool HasTiffSignature(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4)
        return false;
    const auto version = [](std::uint8_t v) { return v == 42 || v == 43; };
    return (bytes[0] == 'I' && bytes[1] == 'I' && version(bytes[2]) && bytes[3] == 0) ||
           (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && version(bytes[3]));
}

bool ReadTiffSize(const std::vector<std::uint8_t>& bytes, TiffSize* size, std::string* why) {
    if (!HasTiffSignature(bytes))
        return *why = "not a TIFF file", false;
    const CTiffReader r(bytes);
    const bool big = r.Get(2, 2) == 43;
    std::uint64_t directory = 0;
    if (big) {
        if (!r.Has(0, 16) || r.Get(4, 2) != 8 || r.Get(6, 2) != 0)
            return *why = "malformed BigTIFF header", false;
        directory = r.Get(8, 8);
    } else {
        if (!r.Has(0, 8))
            return *why = "TIFF header is truncated", false;
        directory = r.Get(4, 4);
    }
    const int countSize = big ? 8 : 2;
    const int numberSize = big ? 8 : 4;
    const std::uint64_t entrySize = big ? 20 : 12;
    if (!r.Has(directory, std::uint64_t(countSize)))
        return *why = "the first TIFF directory lies outside the file", false;
    const std::uint64_t entries = r.Get(directory, countSize);
    const std::uint64_t first = directory + std::uint64_t(countSize);
    // Dividing the space left avoids the overflow that entries * entrySize could have. With 100
    // bytes, first = 10 and 12-byte entries, at most 7 are accepted. Past this test every entry
    // read below lies inside the file.
    if (entries == 0 || entries > (r.Size() - first) / entrySize)
        return *why = "the first TIFF directory is empty or truncated", false;

    // Zero marks a size entry not yet seen; orientation is optional and defaults to 1, not turned.
    std::uint64_t width = 0, height = 0, orientation = 1;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = first + i * entrySize;
        const std::uint64_t tag = r.Get(entry, 2);
        if (tag != kTagWidth && tag != kTagLength && tag != kTagOrientation)
            continue;
        const std::uint64_t type = r.Get(entry + 2, 2);
        const std::uint64_t count = r.Get(entry + 4, numberSize);
        // The value starts at byte 8 of a classic entry and byte 12 of a BigTIFF one. A single
        // number of the accepted types sits there itself, so no further offset is followed.
        const std::uint64_t field = entry + 4 + std::uint64_t(numberSize);
        std::uint64_t value = 0;
        if (count == 1 && type == kTypeShort)
            value = r.Get(field, 2);
        else if (count == 1 && type == kTypeLong)
            value = r.Get(field, 4);
        else if (count == 1 && type == kTypeLong8 && big)
            value = r.Get(field, 8);
        else
            return *why = "malformed TIFF entry for tag " + std::to_string(tag), false;
        (tag == kTagWidth ? width : tag == kTagLength ? height : orientation) = value;
    }
    if (width == 0 || height == 0)
        return *why = "TIFF image without width or length", false;
    // long has 32 bits on some platforms; larger sizes are capped there instead of turning
    // negative.
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<long>::max());
    size->width = long(width < kMax ? width : kMax);
    size->height = long(height < kMax ? height : kMax);
    size->turned = orientation >= 5 && orientation <= 8;
    return true;
}

} // namespace img::detail
