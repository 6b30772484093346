/*
 * Turns the bytes of a BMP file into a picture in two steps. ReadBmpHeader checks size, variant,
 * palette, masks and pixel offset against the length of the file and fills a BmpHeader; DecodeBmp
 * then takes the same bytes with that header and runs either the run-length decoder or the
 * uncompressed one. The uncompressed path indexes the bytes without further length checks, so it
 * depends on those made by the header reader. The run-length path checks as it goes, because the
 * extent of its data shows only while decoding.
 */
#include "imaging/BmpDecode.h"

#include <cstring>
#include <limits>

namespace img::detail {
namespace {

constexpr int kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr std::uint32_t kCoreHeader = 12, kInfoHeader = 40, kOs2Header = 64;
constexpr std::uint64_t kMasksAt = 14 + 40; // after a 40-byte header, or inside a longer one
constexpr long kMaxSide = 1L << 16;

// Puts the value together low byte first, so the host's byte order and alignment do not matter.
// The caller must have checked that at + 1 is inside the vector.
std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// Needs a non-zero mask: with 0 the loop would never end. IsUsableMask tests for zero before it
// calls this.
int LowestBit(std::uint32_t mask) {
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Non-zero, one run of set bits, within the pixel.
bool IsUsableMask(std::uint32_t mask, int bits) {
    if (mask == 0 || (bits == 16 && mask > 0xFFFFu))
        return false;
    // Shifted down, a single run of ones is one less than a power of two: 0x7C00 gives 0x1F, and
    // 0x1F & 0x20 is 0. A mask with a gap such as 0x0500 gives 5, and 5 & 6 is 4, so it is
    // refused.
    const std::uint32_t run = mask >> LowestBit(mask);
    return (run & (run + 1)) == 0;
}

// One colour channel taken from a packed pixel by its mask and scaled to 0..255.
class CMaskChannel {
public:
    explicit CMaskChannel(std::uint32_t mask)
        : m_nMask(mask), m_nShift(LowestBit(mask)), m_nMax(mask >> m_nShift) {
        // Channels of up to 16 bits get a table with one byte per value, so a pixel costs a
        // look-up instead of a division. For wider ones the table would grow too large, and
        // operator() scales each pixel.
        if (m_nMax < 65536) {
            m_table.resize(m_nMax + 1);
            for (std::uint32_t v = 0; v <= m_nMax; ++v)
                m_table[v] = Scale(v);
        }
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & m_nMask) >> m_nShift;
        return m_table.empty() ? Scale(v) : m_table[v];
    }

private:
    std::uint8_t Scale(std::uint32_t v) const {
        // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // product is taken in 64 bits because a wide channel times 255 overflows 32.
        return std::uint8_t((std::uint64_t(v) * 255 + m_nMax / 2) / m_nMax);
    }
    std::uint32_t m_nMask;
    int m_nShift;
    // The constructor computes this from m_nShift, so it must stay declared after it: members are
    // initialised in order of declaration.
    std::uint32_t m_nMax;
    std::vector<std::uint8_t> m_table;
};

bool SupportedVariant(std::uint32_t headerSize, int bits, int compression, bool topDown) {
    if (headerSize == kCoreHeader)
        return compression == kNone && (bits == 1 || bits == 4 || bits == 8 || bits == 24);
    switch (compression) {
    case kNone:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8 && !topDown;
    case kRle4:
        return bits == 4 && !topDown;
    case kBitFields: // on an OS/2 2.x header, 3 means Huffman coding
        return (bits == 16 || bits == 32) && headerSize != kOs2Header;
    default:
        return false;
    }
}

// Pixels with palette indices, written through the palette into a grey or colour picture.
class CIndexWriter {
public:
    CIndexWriter(const BmpHeader& header, cv::Mat& out) : m_header(header), m_out(out) {}
    // False when the index is outside the palette.
    bool Put(long x, long row, unsigned index) const {
        // Only the index is checked; x and row must already lie inside the picture.
        if (index >= m_header.palette.size())
            return false;
        const cv::Vec3b& colour = m_header.palette[index];
        if (m_out.channels() == 1)
            m_out.at<std::uint8_t>(int(row), int(x)) = colour[0];
        else
            m_out.at<cv::Vec3b>(int(row), int(x)) = colour;
        return true;
    }

private:
    const BmpHeader& m_header;
    cv::Mat& m_out;
};

bool DecodeUncompressed(const std::vector<std::uint8_t>& b, const BmpHeader& h, cv::Mat& out) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32
    // = 4 words, 16 bytes.
    const std::uint64_t stride = (std::uint64_t(h.width) * std::uint64_t(h.bits) + 31) / 32 * 4;
    const auto rowAt = [&](long y) { return h.pixelOffset + stride * std::uint64_t(y); };
    // Files store the bottom row first unless topDown is set: with 240 rows, file row 0 goes to
    // output row 239.
    const auto outRow = [&](long y) { return int(h.topDown ? y : h.height - 1 - y); };
    if (h.bits == 24) {
        // The file's B, G, R order is also that of CV_8UC3, so a row is copied as it stands, less
        // its padding.
        for (long y = 0; y < h.height; ++y)
            std::memcpy(out.ptr(outRow(y)), &b[rowAt(y)], std::size_t(h.width) * 3);
        return true;
    }
    if (h.bits <= 8) {
        const CIndexWriter index(h, out);
        const unsigned valueMask = (1u << h.bits) - 1;
        for (long y = 0; y < h.height; ++y) {
            const std::uint8_t* src = &b[rowAt(y)];
            for (long x = 0; x < h.width; ++x) {
                const long bit = x * h.bits;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 1 gives
                // bit 4 and shift 0, the low half; at 1 bit, x = 3 gives shift 4.
                const unsigned shift = unsigned(8 - h.bits - bit % 8);
                if (!index.Put(x, outRow(y), (src[bit / 8] >> shift) & valueMask))
                    return false;
            }
        }
        return true;
    }
    const CMaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    const std::uint64_t pixelBytes = std::uint64_t(h.bits / 8);
    for (long y = 0; y < h.height; ++y) {
        cv::Vec3b* dst = out.ptr<cv::Vec3b>(outRow(y));
        for (long x = 0; x < h.width; ++x) {
            const std::uint64_t at = rowAt(y) + std::uint64_t(x) * pixelBytes;
            const std::uint32_t pixel = h.bits == 16 ? Le16(b, at) : Le32(b, at);
            dst[x] = cv::Vec3b(blue(pixel), green(pixel), red(pixel));
        }
    }
    return true;
}

// RLE8 and RLE4: runs and literal stretches of palette indices, bottom row first. Pixels the
// data skip keep palette entry 0; anything that leaves the picture is broken data.
bool DecodeRle(const std::vector<std::uint8_t>& b, const BmpHeader& h, cv::Mat& out) {
    const bool four = h.compression == kRle4;
    const CIndexWriter index(h, out);
    if (!h.palette.empty())
        out.setTo(out.channels() == 1 ? cv::Scalar(h.palette[0][0]) : cv::Scalar(h.palette[0]));
    std::uint64_t at = h.pixelOffset;
    long x = 0, y = 0; // y counts from the bottom row
    const auto put = [&](unsigned value) {
        // x may equal the width after a full row; that is an error only if another pixel arrives
        // before an end-of-line code.
        if (x >= h.width || y >= h.height || !index.Put(x, h.height - 1 - y, value))
            return false;
        ++x;
        return true;
    };
    // Data that stop without an end-of-picture code are accepted: the loop ends when fewer than
    // two bytes remain or when y has passed the top row.
    while (at + 2 <= b.size() && y < h.height) {
        const unsigned count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) { // a run: one index, or two alternating for RLE4
            // For RLE4, count 5 with value 0x12 writes the indices 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count; ++i)
                if (!put(four ? ((i % 2 == 0) ? value >> 4 : value & 15u) : value))
                    return false;
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // move right and up
            if (at + 2 > b.size())
                return false;
            x += b[at];
            y += b[at + 1];
            at += 2;
            // Standing just past the edge is allowed, since only a pixel written there would be
            // wrong, and put refuses that.
            if (x > h.width || y > h.height)
                return false;
        } else { // `value` literal indices, padded to an even number of bytes
            // Five RLE4 indices take 3 bytes and one of padding. The padding is not part of the
            // length check, so it may be absent at the end of the file; the main loop then simply
            // stops.
            const std::uint64_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > b.size())
                return false;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = b[at + (four ? i / 2 : i)];
                if (!put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 15u) : byte))
                    return false;
            }
            at += bytes + (bytes & 1u);
        }
    }
    return true;
}

} // namespace

// Fills *header only when every check has passed; on failure the caller's header is untouched and
// *why holds the reason.
bool ReadBmpHeader(const std::vector<std::uint8_t>& b, BmpHeader* header, std::string* why) {
    if (b.size() < 18 || b[0] != 'B' || b[1] != 'M')
        return *why = "not a BMP file or truncated", false;
    BmpHeader h;
    h.pixelOffset = Le32(b, 10);
    const std::uint32_t headerSize = Le32(b, 14);
    std::uint32_t colours = 0;
    std::uint64_t paletteAt = 14 + std::uint64_t(headerSize);
    std::uint64_t entryBytes = 4;
    if (headerSize == kCoreHeader) {
        if (b.size() < 14 + kCoreHeader)
            return *why = "not a BMP file or truncated", false;
        h.width = long(Le16(b, 18));
        h.height = long(Le16(b, 20));
        h.bits = int(Le16(b, 24));
        entryBytes = 3;
    } else if (headerSize >= kInfoHeader && headerSize <= 1024) {
        if (b.size() < 14 + kInfoHeader)
            return *why = "not a BMP file or truncated", false;
        const std::int32_t width = std::int32_t(Le32(b, 18));
        const std::int32_t height = std::int32_t(Le32(b, 22));
        // The smallest 32-bit value has no positive counterpart, so negating it below would
        // overflow where long has 32 bits.
        if (height == std::numeric_limits<std::int32_t>::min())
            return *why = "BMP height out of range", false;
        h.width = width;
        h.height = height < 0 ? -long(height) : long(height);
        h.topDown = height < 0;
        h.bits = int(Le16(b, 28));
        const std::uint32_t compression = Le32(b, 30);
        // Large codes are capped so that they fit an int and still fall to the refusing default in
        // SupportedVariant.
        h.compression = compression > 255 ? 255 : int(compression);
        colours = Le32(b, 46);
        if (headerSize == kInfoHeader && h.compression == kBitFields)
            paletteAt += 12; // the three masks follow the header
    } else {
        return *why = "BMP header of " + std::to_string(headerSize) + " bytes is not supported",
               false;
    }
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
        return *why = "BMP size out of range", false;
    if (!SupportedVariant(headerSize, h.bits, h.compression, h.topDown))
        return *why = "BMP variant of " + std::to_string(h.bits) + " bits with compression " +
                      std::to_string(h.compression) + " is not supported",
               false;

    if (h.bits <= 8) {
        // Writers often store fewer entries than the header implies (a core header implies
        // all of them); the pixels' offset bounds what the file really holds.
        const std::uint64_t most = 1u << h.bits;
        std::uint64_t count = colours == 0 || colours > most ? most : colours;
        // With a 40-byte header the palette starts at 54; pixels at 118 leave room for (118 - 54)
        // / 4 = 16 entries, even if 256 are implied. Indices beyond those are caught by
        // CIndexWriter::Put.
        const std::uint64_t room =
            h.pixelOffset > paletteAt ? (h.pixelOffset - paletteAt) / entryBytes : 0;
        count = count < room ? count : room;
        if (paletteAt + count * entryBytes > b.size())
            return *why = "BMP palette is truncated", false;
        h.greyPalette = true;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* e = &b[paletteAt + i * entryBytes];
            h.palette.emplace_back(e[0], e[1], e[2]);
            h.greyPalette = h.greyPalette && e[0] == e[1] && e[1] == e[2];
        }
    } else if (h.compression == kBitFields) {
        if (b.size() < kMasksAt + 12)
            return *why = "BMP colour masks are truncated", false;
        h.masks = {Le32(b, kMasksAt), Le32(b, kMasksAt + 4), Le32(b, kMasksAt + 8)};
        const bool usable = IsUsableMask(h.masks[0], h.bits) && IsUsableMask(h.masks[1], h.bits) &&
                            IsUsableMask(h.masks[2], h.bits);
        if (!usable || (h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) ||
            (h.masks[1] & h.masks[2]))
            return *why = "BMP colour masks cannot be decoded", false;
    } else if (h.bits == 16) {
        // Without masks in the file, 16 bits mean five per colour with the top bit unused.
        h.masks = {0x7C00u, 0x03E0u, 0x001Fu};
    } else if (h.bits == 32) {
        h.masks = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    }

    // Together with the checks on the pixel data below, this ensures that a header longer than the
    // 40 bytes read so far is wholly inside the file.
    if (h.pixelOffset < 14 + std::uint64_t(headerSize))
        return *why = "BMP pixel data overlap the header", false;
    if (h.compression == kRle8 || h.compression == kRle4) {
        if (h.pixelOffset >= b.size())
            return *why = "BMP pixel data are missing", false;
    } else {
        const std::uint64_t stride = (std::uint64_t(h.width) * std::uint64_t(h.bits) + 31) / 32 * 4;
        // The last row counts with its padding, so a file that leaves that padding out is refused.
        if (h.pixelOffset + stride * std::uint64_t(h.height) > b.size())
            return *why = "BMP pixel data are truncated", false;
    }
    *header = std::move(h);
    return true;
}

cv::Mat DecodeBmp(const std::vector<std::uint8_t>& bytes, const BmpHeader& header,
                  std::string* why) {
    // Higher depths have no palette, so they become colour pictures even if all their pixels are
    // grey.
    const bool grey = header.bits <= 8 && header.greyPalette;
    cv::Mat out(int(header.height), int(header.width), grey ? CV_8UC1 : CV_8UC3);
    const bool rle = header.compression == kRle8 || header.compression == kRle4;
    if (!(rle ? DecodeRle(bytes, header, out) : DecodeUncompressed(bytes, header, out))) {
        *why = rle ? "BMP compressed data are broken"
                   : "BMP pixel refers to a colour that the palette lacks";
        return {};
    }
    return out;
}

} // namespace img::detail
