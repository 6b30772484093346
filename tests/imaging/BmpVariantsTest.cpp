// BMP variants that other programs write: each loads with its true colours or is refused, and a
// refused file leaves the buffer as it was.
#include "ImageFixtures.h"
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace img;
using test::BmpSpec;
using test::MakeBmp;
using test::Pixels;
namespace fs = std::filesystem;

namespace {

using Colour = std::array<std::uint8_t, 3>; // B, G, R

const Colour kBlack{0, 0, 0}, kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0},
    kWhite{255, 255, 255}, kYellow{0, 255, 255}, kMagenta{255, 0, 255}, kCyan{255, 255, 0};

// The 4 x 2 picture of every fixture: palette indices, rows top first.
const std::vector<Colour> kPalette = {kBlack, kRed,    kGreen,   kBlue,
                                      kWhite, kYellow, kMagenta, kCyan};
const std::uint8_t kTop[4] = {1, 2, 3, 4};    // red, green, blue, white
const std::uint8_t kBottom[4] = {0, 5, 6, 7}; // black, yellow, magenta, cyan

// The 24 bytes that every accepted file must produce: top row first, three bytes per pixel in
// blue, green, red order, so the red first pixel is 0, 0, 255.
std::vector<std::uint8_t> Expected() {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t* row : {kTop, kBottom})
        for (int x = 0; x < 4; ++x)
            out.insert(out.end(), kPalette[row[x]].begin(), kPalette[row[x]].end());
    return out;
}

std::vector<std::uint8_t> Indices(const std::uint8_t* row) {
    return {row, row + 4};
}

// Two pixels share a byte, the left one in the high half: 1, 2, 3, 4 becomes 0x12, 0x34.
std::vector<std::uint8_t> Nibbles(const std::uint8_t* row) {
    return {std::uint8_t(row[0] << 4 | row[1]), std::uint8_t(row[2] << 4 | row[3])};
}

std::vector<std::uint8_t> Bgr(const std::uint8_t* row) {
    std::vector<std::uint8_t> out;
    for (int x = 0; x < 4; ++x)
        out.insert(out.end(), kPalette[row[x]].begin(), kPalette[row[x]].end());
    return out;
}

// Pixels packed through red, green and blue masks; every channel of the picture is 0 or 255,
// which any mask holds exactly (all its bits set).
std::vector<std::uint8_t> Packed(const std::uint8_t* row, std::array<std::uint32_t, 3> masks,
                                 int bytes) {
    std::vector<std::uint8_t> out;
    for (int x = 0; x < 4; ++x) {
        const Colour& c = kPalette[row[x]];
        // Masks come in red, green, blue order while the colour is stored blue first, hence the
        // reversed indices. Red under the 565 masks gives 0xF800, written low byte first as 00 F8.
        const std::uint32_t v =
            (c[2] ? masks[0] : 0) | (c[1] ? masks[1] : 0) | (c[0] ? masks[2] : 0);
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    return out;
}

// Builds the picture with palette indices. A negative height marks a file whose rows run from the
// top down, so the row order has to change together with the sign; otherwise the bottom row comes
// first.
BmpSpec Paletted(std::uint32_t headerSize, std::uint16_t bits, bool topDown = false) {
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = topDown ? -2 : 2;
    s.bits = bits;
    s.palette = kPalette;
    // Four bits can name 16 colours, so the eight of the picture are filled up with black.
    if (bits == 4)
        s.palette.resize(16, kBlack);
    const auto pack = bits == 4 ? Nibbles : Indices;
    s.rows =
        topDown ? std::vector{pack(kTop), pack(kBottom)} : std::vector{pack(kBottom), pack(kTop)};
    return s;
}

// The masks always shape the pixels, but are put into the file only for compression 3, the
// bit-field format. With compression 0 the loader has to know the standard layout by itself.
BmpSpec Masked(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
               std::array<std::uint32_t, 3> masks) {
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = 2;
    s.bits = bits;
    s.compression = compression;
    if (compression == 3)
        s.masks = {masks[0], masks[1], masks[2]};
    s.rows = {Packed(kBottom, masks, bits / 8), Packed(kTop, masks, bits / 8)};
    return s;
}

// Compression 1 is run-length coding for 8 bits and 2 the one for 4 bits. The stream replaces both
// rows as a single block, since it carries its own line ends.
BmpSpec Rle(std::uint16_t bits, std::vector<std::uint8_t> stream) {
    BmpSpec s = Paletted(40, bits);
    s.compression = bits == 8 ? 1 : 2;
    s.rows = {std::move(stream)};
    return s;
}

class BmpVariants : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("imaging-bmp-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        buffer = NewBuffer(kDefault, 3, 4, 2, 8, kAttrImage);
    }
    void TearDown() override {
        Release(buffer);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the returned path is loaded.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    fs::path dir;
    Id buffer = kNone;
};

} // namespace

TEST_F(BmpVariants, EachLoadsWithItsTrueColours) {
    const std::array<std::uint32_t, 3> rgbx = {0x000000FF, 0x0000FF00, 0x00FF0000};
    // Ten bits per channel: a full channel reads 1023 and has to come out as 255.
    const std::array<std::uint32_t, 3> bits10 = {0x3FF00000, 0x000FFC00, 0x000003FF};
    const std::array<std::uint32_t, 3> rgb565 = {0xF800, 0x07E0, 0x001F};
    const std::array<std::uint32_t, 3> rgb555 = {0x7C00, 0x03E0, 0x001F};
    const std::array<std::uint32_t, 3> bgrx = {0x00FF0000, 0x0000FF00, 0x000000FF};
    BmpSpec os2Colour;
    os2Colour.headerSize = 12;
    os2Colour.width = 4;
    os2Colour.height = 2;
    os2Colour.rows = {Bgr(kBottom), Bgr(kTop)};
    // In the rle8 stream the pairs 1,0 1,5 1,6 1,7 are runs of one pixel each, 0,0 ends the line,
    // 0,4 announces four literal pixels and 0,1 ends the picture. In rle4 the pair 2,0x05 draws
    // two pixels, 0 and 5. Both literal stretches fill an even number of bytes, so they need no
    // padding.
    struct Case {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"os2-8bit-palette", Paletted(12, 8)},
        {"os2-4bit-palette", Paletted(12, 4)},
        {"os2-24bit", os2Colour},
        {"info-8bit-palette", Paletted(40, 8)},
        {"info-4bit-palette", Paletted(40, 4)},
        {"info-8bit-top-down", Paletted(40, 8, true)},
        {"info-16bit-555", Masked(40, 16, 0, rgb555)},
        {"info-16bit-565-masks", Masked(40, 16, 3, rgb565)},
        {"v4-16bit-565-masks", Masked(108, 16, 3, rgb565)},
        {"info-32bit-plain", Masked(40, 32, 0, bgrx)},
        {"info-32bit-rgbx-masks", Masked(40, 32, 3, rgbx)},
        {"v3-32bit-rgbx-masks", Masked(56, 32, 3, rgbx)},
        {"v5-32bit-10bit-masks", Masked(124, 32, 3, bits10)},
        // Bottom row: runs; top row: a literal stretch; then the end of the picture.
        {"rle8", Rle(8, {1, 0, 1, 5, 1, 6, 1, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 1})},
        {"rle4", Rle(4, {2, 0x05, 2, 0x67, 0, 0, 0, 4, 0x12, 0x34, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        // A colour that the picture does not contain, so pixels left over from the previous case
        // cannot pass for loaded ones.
        Clear(buffer, 0x123456);
        ASSERT_TRUE(LoadFile(Write(std::string(c.name) + ".bmp", MakeBmp(c.spec)), buffer))
            << c.name << ": " << LastError();
        EXPECT_EQ(Pixels(buffer), Expected()) << c.name;
    }
}

TEST_F(BmpVariants, FilesThatCannotBeDecodedRightAreRefused) {
    BmpSpec shortPalette = Paletted(40, 8);
    shortPalette.palette.resize(4); // indices 4 to 7 name colours the file lacks
    // A run of five pixels in a picture four wide.
    BmpSpec runPastLine = Rle(8, {5, 1, 0, 0, 0, 1});
    // Compression 4 marks embedded JPEG data; the empty masks merely make the pixel bytes zero.
    BmpSpec jpeg = Masked(40, 24, 4, {});
    BmpSpec os2Short = Paletted(40, 8);
    // Longer than the 12-byte header and shorter than the 40-byte one, both of which load in the
    // test above.
    os2Short.headerSize = 16;
    // The gapped red mask has bits 16 to 19 and 24 to 27 with a hole between; the overlapping one
    // shares bits 8 to 15 with green; 0x1F0000 lies wholly above the 16 bits of a pixel.
    struct Case {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"gapped-mask", Masked(40, 32, 3, {0x0F0F0000, 0x0000FF00, 0x000000FF})},
        {"overlapping-masks", Masked(40, 32, 3, {0x00FFFF00, 0x0000FF00, 0x000000FF})},
        {"missing-mask", Masked(108, 32, 3, {0, 0x0000FF00, 0x000000FF})},
        {"mask-beyond-16-bits", Masked(40, 16, 3, {0x1F0000, 0x07E0, 0x001F})},
        {"short-palette", shortPalette},
        {"rle-run-past-line", runPastLine},
        {"jpeg-inside", jpeg},
        {"os2-short-header", os2Short},
    };
    // Filled once for all cases, not before each: a refused file must leave the buffer alone, so
    // every case is compared with this same content.
    Clear(buffer, 0x123456);
    const std::vector<std::uint8_t> before = Pixels(buffer);
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadFile(Write(std::string(c.name) + ".bmp", MakeBmp(c.spec)), buffer))
            << c.name;
        EXPECT_EQ(Pixels(buffer), before) << c.name;
    }
}
