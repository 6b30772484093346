/*
 * Saves pictures as BMP files through the grablet, loads them back, and compares file bytes,
 * caller buffers and reported messages. SetUp installs a one-card recording kit, so a reported
 * message lands in the log that TakeLog empties; MakeImage has to run before m_info and m_pixels
 * are used. Hand-built files from Bmp carry wrong or extreme header values for the refusal tests.
 * QImage acts as an independent BMP reader and writer, which shows whether packed rows in memory
 * and padded rows in the file are converted correctly.
 */
#include "GrabletFixture.h"

#include "../support/TempFolder.h"

#include <QImage>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

class GrabletFiles : public GrabletFixture {
protected:
    void SetUp() override { UseKit(1, 1024); }

    // A 24-bit bitmap of width x height with a pattern of pixels.
    void MakeImage(int width, int height) {
        m_info = std::make_unique<BitmapInfo>();
        // Clears the colour table and biSizeImage along with the rest. The zero size matters: a
        // later check of biSizeImage can then only pass if SaveImage filled it in.
        std::memset(m_info.get(), 0, sizeof(BitmapInfo));
        m_info->bmiHeader.biSize = 40;
        m_info->bmiHeader.biWidth = width;
        m_info->bmiHeader.biHeight = height;
        m_info->bmiHeader.biPlanes = 1;
        m_info->bmiHeader.biBitCount = 24;
        // Rows are packed, without padding to 4 bytes. Both arguments must be positive, because a
        // negative height would turn into a huge unsigned size; tests that need such a header
        // change it after this call.
        m_nBytes = static_cast<std::size_t>(width) * height * 3;
        m_pixels = std::make_unique<std::uint8_t[]>(m_nBytes);
        // The term i * 7 alone repeats every 256 bytes; i / 1000 shifts the pattern by one every
        // 1000 bytes, so distant parts of a large picture differ.
        for (std::size_t i = 0; i < m_nBytes; ++i)
            m_pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
    }

    CCountingGrablet m_grablet;
    CTempFolder m_folder;
    std::unique_ptr<BitmapInfo> m_info;
    std::unique_ptr<std::uint8_t[]> m_pixels;
    std::size_t m_nBytes = 0;
};

// Reads four bytes, lowest first: 36 04 00 00 in hex gives 0x36 + (0x04 << 8) = 54 + 1024 = 1078.
// Each char goes through uint8_t first, since a signed char of 0x80 or more would spread its sign
// bit over the result. The top byte is widened to unsigned before its shift, so it cannot run into
// the sign bit of an int.
std::uint32_t Le32(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

TEST_F(GrabletFiles, SaveWritesHeaderTableRoomAndPixelsAndLoadReadsThemBack) {
    MakeImage(640, 480);
    const std::string path = m_folder / "frame.bmp";
    WriteFileText(path, "an older file that is replaced");
    ASSERT_EQ(m_grablet.SaveImage(path.c_str(), m_info.get(), m_pixels.get()), 1);
    EXPECT_EQ(m_info->bmiHeader.biSizeImage, 921600u);

    const std::string file = ReadFileText(path);
    // The pixels start at 1078 = 14 bytes of file header + 40 of information header + 1024 of
    // table room; 640 * 480 * 3 = 921600 bytes follow.
    ASSERT_EQ(file.size(), 1078u + 921600u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), 1078u + 921600u);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 1078u);
    // Compared after saving, so the header in the file must also carry the biSizeImage that
    // SaveImage stored in the caller's header.
    EXPECT_EQ(std::memcmp(file.data() + 14, m_info.get(), sizeof(BitmapInfo)), 0);
    EXPECT_EQ(std::memcmp(file.data() + 1078, m_pixels.get(), m_nBytes), 0);
    // Replaced through a temporary file that is gone afterwards.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                            std::filesystem::directory_iterator()),
              1);

    auto info = std::make_unique<BitmapInfo>(*m_info); // the caller's header gives the room
    auto pixels = std::make_unique<std::uint8_t[]>(m_nBytes);
    ASSERT_EQ(m_grablet.LoadImageA(path.c_str(), info.get(), pixels.get()), 1);
    EXPECT_EQ(std::memcmp(info.get(), m_info.get(), sizeof(BitmapInfo)), 0);
    EXPECT_EQ(std::memcmp(pixels.get(), m_pixels.get(), m_nBytes), 0);
    EXPECT_EQ(m_pKit->TakeLog(), std::vector<std::string>{});
}

TEST_F(GrabletFiles, SaveIntoAMissingFolderFailsWithTheOpenMessage) {
    MakeImage(64, 48);
    const std::string path = m_folder / "missing/frame.bmp";
    EXPECT_EQ(m_grablet.SaveImage(path.c_str(), m_info.get(), m_pixels.get()), 0);
    // The fixture's reporter writes each message as "MSG", the caption, a bar and the text.
    // Comparing the whole log also proves that there was just one message.
    EXPECT_EQ(m_pKit->TakeLog(), std::vector<std::string>{"MSG warning|BMP file open error!"});
}

// A BMP file: file header with `pixelOffset`, an information header of `headerSize` bytes
// describing width x height at 24 bits, then `pixelBytes` bytes.
std::string Bmp(std::uint32_t pixelOffset, std::uint32_t headerSize, int width, int height,
                std::size_t pixelBytes) {
    // The larger of the two offsets keeps room for the whole header even when pixelOffset points
    // inside it, as with offset 20. The filler 0x5A makes bytes that came from the file
    // recognisable in the pixel buffer.
    std::string file(std::max<std::size_t>(pixelOffset, 14 + headerSize) + pixelBytes, '\x5A');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(6, 0);
    put32(10, pixelOffset);
    // The last field written ends at byte 30, so a smaller file gets no header fields. Fields from
    // offset 30 on keep the filler.
    if (file.size() >= 14 + 16) {
        put32(14, headerSize);
        put32(18, static_cast<std::uint32_t>(width));
        put32(22, static_cast<std::uint32_t>(height));
        // The shift binds before the or: planes 1 in the low half and 24 bits per pixel in the
        // high half, stored as 01 00 18 00.
        put32(26, 1 | 24 << 16);
    }
    return file;
}

struct LoadCase {
    const char* name;
    std::string content; // empty: no file
    // Only the text; the loop adds the "MSG warning|" prefix.
    const char* message;
};

TEST_F(GrabletFiles, LoadRefusesWhatIsNoWindowsBitmapOrWouldNotFitTheCallersBuffers) {
    // The room is 64 * 48 * 3 = 9216 pixel bytes and 1024 table bytes. One row more needs 9408,
    // and an offset of 1082 leaves a table of 1028, four too many. The "short" file has the right
    // signature but ends inside the 14-byte file header, so it fails differently from the text
    // file.
    const LoadCase cases[] = {
        {"missing", "", "BMP file open error!"},
        {"text", "This is a text file and no picture at all.\n", "The file is not a BMP file!"},
        {"short", "BM\x10", "read bmpheader error!"},
        {"header108", Bmp(14 + 108, 108, 64, 48, 64 * 48 * 3),
         "The BMP is not Windows 3.0 format!"},
        {"offsetInsideFileHeader", Bmp(20, 40, 64, 48, 64 * 48 * 3), "The file is not a BMP file!"},
        {"tableBeyondInfoBuffer", Bmp(14 + 40 + 1024 + 4, 40, 64, 48, 64 * 48 * 3),
         "The BMP is not Windows 3.0 format!"},
        {"pixelsBeyondBuffer", Bmp(1078, 40, 200, 200, 200 * 200 * 3),
         "The BMP is not Windows 3.0 format!"},
        {"negativeWidth", Bmp(1078, 40, -64, 48, 64 * 48 * 3),
         "The BMP is not Windows 3.0 format!"},
        // Headers larger than the buffer in files that hold fewer bytes than the buffer: the
        // header handed back would make the next ShowImage or SaveImage read past the buffer.
        {"headerLargerShortFile", Bmp(1078, 40, 200, 200, 100),
         "The BMP is not Windows 3.0 format!"},
        {"headerMuchLargerFileOfBufferSize", Bmp(1078, 40, 2000, 2000, 64 * 48 * 3),
         "The BMP is not Windows 3.0 format!"},
        {"headerSizeOverflows", Bmp(1078, 40, 0x7fffffff, 0x7fffffff, 100),
         "The BMP is not Windows 3.0 format!"},
        {"headerOneRowTooMany", Bmp(1078, 40, 64, 49, 100), "The BMP is not Windows 3.0 format!"},
    };
    for (const LoadCase& c : cases) {
        const std::string path = m_folder / c.name;
        if (!c.content.empty())
            WriteFileText(path, c.content);
        // Exact-size heap buffers for a 64 x 48 picture: a write past them is caught by the
        // address sanitizer, and their sentinel content must stay.
        auto info = std::make_unique<BitmapInfo>();
        std::memset(info.get(), 0xA5, sizeof(BitmapInfo));
        info->bmiHeader.biWidth = 64;
        info->bmiHeader.biHeight = 48;
        // Taken after width and height are set, so the comparison below covers those two as well
        // as the sentinel bytes.
        const BitmapInfo before = *info;
        const std::size_t bytes = 64 * 48 * 3;
        auto pixels = std::make_unique<std::uint8_t[]>(bytes);
        std::memset(pixels.get(), 0xA5, bytes);

        EXPECT_EQ(m_grablet.LoadImageA(path.c_str(), info.get(), pixels.get()), 0) << c.name;
        EXPECT_EQ(m_pKit->TakeLog(),
                  std::vector<std::string>{"MSG warning|" + std::string(c.message)})
            << c.name;
        EXPECT_EQ(std::memcmp(info.get(), &before, sizeof(BitmapInfo)), 0) << c.name;
        EXPECT_TRUE(std::all_of(pixels.get(), pixels.get() + bytes, [](std::uint8_t b) {
            return b == 0xA5;
        })) << c.name;
        // A refused load neither creates the missing file nor removes an existing one.
        EXPECT_EQ(std::filesystem::exists(path), !c.content.empty()) << c.name;
    }
}

TEST_F(GrabletFiles, LoadOfAFileShorterThanItsHeaderSaysReadsWhatIsThere) {
    const std::string path = m_folder / "short.bmp";
    WriteFileText(path, Bmp(1078, 40, 64, 48, 100));
    auto info = std::make_unique<BitmapInfo>();
    info->bmiHeader.biWidth = 64;
    info->bmiHeader.biHeight = 48;
    auto pixels = std::make_unique<std::uint8_t[]>(64 * 48 * 3);
    EXPECT_EQ(m_grablet.LoadImageA(path.c_str(), info.get(), pixels.get()), 1);
    // The file holds 100 pixel bytes, indices 0 to 99. The array starts out zeroed, so index 100
    // still being 0 shows that the filler ends where the file does.
    EXPECT_EQ(pixels[99], 0x5A);
    EXPECT_EQ(pixels[100], 0);
}

TEST_F(GrabletFiles, SaveRefusesHeadersWhoseImageSizeNoFileCanHold) {
    struct SaveCase {
        int width;
        int height;
        int bits;
    };
    // Size fields in a BMP are 32 bits wide: 0x7fffffff * 2 * 3 is about 12.9 billion, beyond the
    // 4.29 billion they can hold. The last two cases have a negative height and a zero width.
    const SaveCase cases[] = {
        {0x7fffffff, 0x7fffffff, 24}, // the product overflows 64 bits
        {0x7fffffff, 2, 24},
        {64, -48, 24},
        {0, 48, 24},
    };
    for (const SaveCase& c : cases) {
        MakeImage(4, 4); // a small buffer: nothing may be read from it
        m_info->bmiHeader.biWidth = c.width;
        m_info->bmiHeader.biHeight = c.height;
        m_info->bmiHeader.biBitCount = static_cast<std::uint16_t>(c.bits);
        const std::string path = m_folder / "big.bmp";
        EXPECT_EQ(m_grablet.SaveImage(path.c_str(), m_info.get(), m_pixels.get()), 0)
            << c.width << "x" << c.height;
        EXPECT_EQ(m_pKit->TakeLog(),
                  std::vector<std::string>{"MSG warning|write bmpheader error!"});
        // A refused save must leave no partial file, which also lets the next case start with the
        // path free.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A width whose 24-bit rows are no multiple of 4 bytes: the buffer holds packed rows, the file
// rows padded to 4 bytes as every BMP reader expects.
TEST_F(GrabletFiles, SaveWritesRowsPaddedToFourBytesThatABmpReaderShowsUnsheared) {
    MakeImage(63, 5);
    const std::string path = m_folder / "odd.bmp";
    ASSERT_EQ(m_grablet.SaveImage(path.c_str(), m_info.get(), m_pixels.get()), 1);
    // 63 * 3 = 189 bytes per row are padded to 192, so the file holds 960 pixel bytes against 945
    // in the buffer.
    EXPECT_EQ(m_info->bmiHeader.biSizeImage, 192u * 5);
    const std::string file = ReadFileText(path);
    ASSERT_EQ(file.size(), 1078u + 192 * 5);
    EXPECT_EQ(Le32(file, 2), 1078u + 192 * 5);

    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(63, 5));
    for (int y = 0; y < 5; ++y) {
        // Checks the first, middle and last column. With padding ignored, each further row would
        // slip by 3 bytes, one whole pixel.
        for (int x = 0; x < 63; x += 31) {
            const std::uint8_t* bgr = m_pixels.get() + (4 - y) * 63 * 3 + x * 3; // bottom-up
            EXPECT_EQ(image.pixelColor(x, y), QColor(bgr[2], bgr[1], bgr[0])) << x << "," << y;
        }
    }
}

TEST_F(GrabletFiles, LoadOfABmpWithPaddedRowsFillsThePackedBufferUnsheared) {
    QImage picture(63, 5, QImage::Format_RGB888);
    // The channels stay in range, with x * 4 up to 248 and y * 50 up to 200, and no two pixels
    // share a colour, so a slipped pixel is noticed.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 63; ++x)
            picture.setPixelColor(x, y, QColor(x * 4, y * 50, (x + y) % 256));
    const std::string path = m_folder / "reader.bmp";
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));

    auto info = std::make_unique<BitmapInfo>();
    info->bmiHeader.biWidth = 63;
    info->bmiHeader.biHeight = 5;
    const std::size_t bytes = 63 * 5 * 3;
    auto pixels = std::make_unique<std::uint8_t[]>(bytes); // exact size: no room for padding
    ASSERT_EQ(m_grablet.LoadImageA(path.c_str(), info.get(), pixels.get()), 1);
    EXPECT_EQ(info->bmiHeader.biWidth, 63);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 63; ++x) {
            // QImage counts rows from the top and the buffer from the bottom: y = 0 reads buffer
            // row 4, starting at byte 4 * 189 = 756.
            const std::uint8_t* bgr = pixels.get() + (4 - y) * 63 * 3 + x * 3;
            ASSERT_EQ(QColor(bgr[2], bgr[1], bgr[0]), picture.pixelColor(x, y)) << x << "," << y;
        }
    }
}

} // namespace
