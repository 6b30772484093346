/*
 * Checks CImlux by what can be seen from outside: the buffers it allocates, the pixels its window
 * shows and what is left after Destroy. Most tests call Bind, which runs Init and then SetOverLay,
 * draw into the image or overlay buffer through the img functions and compare single pixels of a
 * window grab. The order in Bind matters, because SetOverLay works on the handles that Init has
 * filled in. Each test gets a new window from the fixture, and its CImlux is a local of the test
 * body, so it is destroyed before the window.
 */
#include "display/Imlux.h"
#include "../imaging/TestBuffers.h"
#include "imaging/Imaging.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

constexpr long W = 160, H = 120;

class Imlux : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows no widget without an application object, so this comes before the window is
        // made.
        test::App();
        window = std::make_unique<QWidget>();
        window->resize(int(W), int(H));
    }
    // Init and SetOverLay as a camera view calls them.
    void Bind(CImlux& imlux) {
        ASSERT_EQ(imlux.Init(window.get(), W, H, 3), 1);
        imlux.SetOverLay(window.get(), &imlux.m_lSystem, &imlux.m_lDisplay, &imlux.m_lImage,
                         &imlux.m_lOverlay, &imlux.m_lKeyColor);
    }
    // QWidget::grab renders the window with its child widgets into a pixmap, so the display's
    // widget is in the picture.
    QImage Grab() { return window->grab().toImage(); }
    std::unique_ptr<QWidget> window;
};

// Takes 0xRRGGBB, the notation of the colour tables below: 0xA6CAF0 becomes red 0xA6, green 0xCA,
// blue 0xF0.
QRgb Rgb(std::uint32_t packed) {
    return qRgb(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
}

} // namespace

TEST_F(Imlux, InitAllocatesTheImageWorkBuffersAndAnOverlay) {
    CImlux imlux;
    Bind(imlux);
    EXPECT_NE(imlux.m_lSystem, 0);
    EXPECT_NE(imlux.m_lDisplay, 0);
    EXPECT_EQ(imlux.m_lAttribute, 0x34);
    EXPECT_EQ(imlux.m_lBands, 3);
    long bands = 0, w = 0, h = 0;
    img::QueryBuffer(imlux.m_lImage, img::kBufBands, &bands);
    img::QueryBuffer(imlux.m_lImage, img::kBufSizeX, &w);
    img::QueryBuffer(imlux.m_lImage, img::kBufSizeY, &h);
    EXPECT_EQ(bands, 3);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    // The work buffers have one band each although the image was asked for with three.
    for (long work : imlux.m_lWork) {
        img::QueryBuffer(work, img::kBufBands, &bands);
        EXPECT_EQ(bands, 1);
    }
    EXPECT_NE(imlux.m_lOverlay, 0);
    img::QueryBuffer(imlux.m_lOverlay, img::kBufBands, &bands);
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(imlux.m_lOverlayRed, 0) << "a one-band overlay has no band children";
}

TEST_F(Imlux, TheWindowShowsTheImageThroughATransparentOverlay) {
    CImlux imlux;
    Bind(imlux);
    img::Clear(imlux.m_lImage, 0xFFFFFF);
    QImage shot = Grab();
    // Opposite corners, (0, 0) and (159, 119), show that the image reaches both ends of the window
    // without an offset or a scale.
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(W - 1, H - 1), qRgb(255, 255, 255));
}

// Overlay values show the two static colour tables at both ends, grey between, and the key
// shows the image.
TEST_F(Imlux, TheOverlayTableHasStaticColoursGreyAndATransparentKey) {
    CImlux imlux;
    Bind(imlux);
    img::Clear(imlux.m_lImage, 0x204060);
    const std::uint32_t low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                   0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    const std::uint32_t high[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                    0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Column v of row 0 holds overlay value v (values 0..159), rows 1.. use 160..255.
    std::vector<unsigned char> values(W * 2);
    for (long i = 0; i < W * 2; ++i)
        values[size_t(i)] = static_cast<unsigned char>(i < 256 ? i : imlux.m_lKeyColor);
    img::PutBlock(imlux.m_lOverlay, 0, 0, W, 2, values.data());
    QImage shot = Grab();
    // Finds the cell of a value: 200 lies at column 200 % 160 = 40 of row 200 / 160 = 1.
    auto shown = [&](int v) { return shot.pixel(v % int(W), v / int(W)); };
    for (int i = 0; i < 10; ++i) {
        // The key shows the image instead of its table colour, so it is left out here. The upper
        // ten and the grey samples have no such exception: the test holds only while the key is
        // none of those values.
        if (i != imlux.m_lKeyColor) {
            EXPECT_EQ(shown(i), Rgb(low[i])) << i;
        }
        EXPECT_EQ(shown(246 + i), Rgb(high[i])) << 246 + i;
    }
    for (int v : {10, 100, 200, 245})
        EXPECT_EQ(shown(v), qRgb(v, v, v)) << v;
    EXPECT_EQ(shown(int(imlux.m_lKeyColor)), qRgb(0x20, 0x40, 0x60)) << "key is transparent";
    // Row 50 was not written by PutBlock, so it still has the key that SetOverLay filled in.
    EXPECT_EQ(shot.pixel(5, 50), qRgb(0x20, 0x40, 0x60));
}

TEST_F(Imlux, WorkBuffersAllocatedBeforeInitAreKept) {
    CImlux imlux;
    const img::Id mine = img::NewBuffer(img::kDefault, 1, W, H, 8, 0x34);
    // Init has to see the slot in use and leave it; overwriting it would lose the caller's buffer.
    imlux.m_lWork[2] = mine;
    Bind(imlux);
    EXPECT_EQ(imlux.m_lWork[2], mine);
    EXPECT_NE(imlux.m_lWork[0], 0);
    EXPECT_NE(imlux.m_lWork[0], mine);
}

TEST_F(Imlux, SetOverLayWithoutADisplayOrImageLeavesOverlayAndKeyAlone) {
    CImlux imlux;
    Bind(imlux);
    // Local copies let one handle be zero while the others stay valid, first the display and then
    // the image. 4711 and 42 are marks that would show a write to the outputs.
    long system = imlux.m_lSystem, image = imlux.m_lImage, display = 0;
    long overlay = 4711, key = 42;
    imlux.SetOverLay(window.get(), &system, &display, &image, &overlay, &key);
    EXPECT_EQ(overlay, 4711);
    EXPECT_EQ(key, 42);
    display = imlux.m_lDisplay;
    image = 0;
    imlux.SetOverLay(window.get(), &system, &display, &image, &overlay, &key);
    EXPECT_EQ(overlay, 4711);
    EXPECT_EQ(key, 42);
}

TEST_F(Imlux, SetOverLayHandsOutTheOverlayAndKeyAndClearsTheOverlay) {
    CImlux imlux;
    Bind(imlux);
    // Fills the overlay with a value other than the key, so the pixel read below can equal the key
    // only if SetOverLay cleared the buffer.
    img::Clear(imlux.m_lOverlay, 249);
    long overlay = 0, key = -1;
    imlux.SetOverLay(window.get(), &imlux.m_lSystem, &imlux.m_lDisplay, &imlux.m_lImage, &overlay,
                     &key);
    EXPECT_EQ(overlay, imlux.m_lOverlay);
    EXPECT_EQ(key, imlux.m_lKeyColor);
    unsigned char v = 0;
    img::ReadLine(overlay, 3, 3, 3, 3, &v, 1);
    EXPECT_EQ(v, key);
}

TEST_F(Imlux, CKCopyFillsAOneBandBufferAndIgnoresBufferZero) {
    CImlux imlux;
    Bind(imlux);
    std::vector<unsigned char> data(size_t(W * H));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 13);
    imlux.CKCopy(0, data.data(), 0); // must not touch anything
    imlux.CKCopy(imlux.m_lWork[1], data.data(), 0);
    EXPECT_EQ(test::Pixels(imlux.m_lWork[1]), data);
}

TEST_F(Imlux, DestroyFreesEverythingAndZeroesOnlyTheDisplay) {
    CImlux imlux;
    Bind(imlux);
    const CImlux before = imlux; // member-wise copy
    EXPECT_EQ(before.m_lImage, imlux.m_lImage);
    EXPECT_EQ(before.m_lWork[4], imlux.m_lWork[4]);
    imlux.Destroy();
    EXPECT_EQ(imlux.m_lDisplay, 0);
    // The ids of freed buffers stay in the object, so a nonzero id does not mean that the buffer
    // still exists; only the display can be tested for zero after Destroy.
    EXPECT_EQ(imlux.m_lImage, before.m_lImage);
    long v = 0;
    for (long id : {before.m_lImage, before.m_lOverlay, before.m_lWork[0], before.m_lWork[4]})
        EXPECT_FALSE(img::QueryBuffer(id, img::kBufBands, &v)) << id;
    EXPECT_FALSE(img::QueryDisplay(before.m_lDisplay, img::kDispMode, &v));
    EXPECT_EQ(window->findChild<QWidget*>(), nullptr) << "the display's widget is gone";
    // The copy names freed objects now: its destruction is refused quietly, without a crash.
}

TEST_F(Imlux, AOneBandViewShowsGrey) {
    CImlux imlux;
    ASSERT_EQ(imlux.Init(window.get(), W, H, 1), 1);
    img::Clear(imlux.m_lImage, 77);
    EXPECT_EQ(Grab().pixel(10, 10), qRgb(77, 77, 77));
}

// A camera view's picture: a test image at zoom 1 with the overlay figures of a region of
// interest and a label. Set IMLUX_SNAPSHOT to a PNG path to look at it.
TEST_F(Imlux, ACameraViewWithOverlayFigures) {
    window->resize(640, 480);
    CImlux imlux;
    ASSERT_EQ(imlux.Init(window.get(), 640, 480, 3), 1);
    imlux.SetOverLay(window.get(), &imlux.m_lSystem, &imlux.m_lDisplay, &imlux.m_lImage,
                     &imlux.m_lOverlay, &imlux.m_lKeyColor);
    std::vector<std::uint8_t> frame(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint8_t* p = &frame[size_t((y * 640 + x) * 3)];
            // Squares of 40 pixels, plain grey in turn with a colour gradient. The largest values
            // are 60 + 479 / 4 = 179 for blue and 60 + 639 / 4 = 219 for red, so nothing overflows
            // a byte.
            const bool square = ((x / 40) + (y / 40)) % 2 == 0;
            p[0] = std::uint8_t(square ? 200 : 60 + y / 4); // B
            p[1] = std::uint8_t(square ? 200 : 60);         // G
            p[2] = std::uint8_t(square ? 200 : 60 + x / 4); // R
        }
    img::PutFrame(imlux.m_lImage, img::kPackedBgr, frame.data());
    const img::Id gc = img::kDefault;
    const long ov = imlux.m_lOverlay;
    // The draw colour is state of the shared context and holds until it is set again. The values
    // index the overlay's upper colour table, which starts at 246: 249 is red, 250 green, 251
    // yellow, 252 blue and 253 magenta.
    img::SetDrawColor(gc, 249);
    img::DrawArc(gc, ov, 320, 240, 120, 120, 0, 360);
    img::SetDrawColor(gc, 250);
    img::DrawArc(gc, ov, 350, 240, 80, 80, 0, 360);
    img::SetDrawColor(gc, 251);
    img::DrawRect(gc, ov, 180, 180, 380, 380);
    img::SetDrawColor(gc, 252);
    img::FillArc(gc, ov, 180, 180, 2, 2, 0, 360);
    img::DrawLine(gc, ov, 100, 100, 130, 140);
    img::SetDrawColor(gc, 253);
    img::DrawText(gc, ov, 180, 165, "R0");
    img::DrawText(gc, ov, 20, 440, "CCD1 \xE5\x8F\x82\xE6\x95\xB0"); // "参数"
    img::SetDrawColor(gc, 249);
    // Angles run counterclockwise from the right, so 30 to 150 passes through 90, the top, at
    // (500, 60).
    img::DrawArc(gc, ov, 500, 100, 40, 40, 30, 150); // upper arc
    // Drawing in the key colour makes the overlay transparent again. This comes after the circles
    // because it can only erase what is already there.
    img::SetDrawColor(gc, double(imlux.m_lKeyColor));
    img::DrawLine(gc, ov, 0, 240, 639, 240); // erasing cuts the circles

    QImage shot = Grab();
    // The expected colour where the overlay is transparent; the frame is stored as B, G, R, so the
    // bytes are swapped.
    auto image = [&](int x, int y) {
        const std::uint8_t* p = &frame[size_t((y * 640 + x) * 3)];
        return qRgb(p[2], p[1], p[0]);
    };
    EXPECT_EQ(shot.pixel(320, 120), qRgb(255, 0, 0)) << "top of the red circle";
    EXPECT_EQ(shot.pixel(350, 160), qRgb(0, 255, 0)) << "top of the green circle";
    EXPECT_EQ(shot.pixel(380, 300), qRgb(255, 255, 0)) << "right edge of the rectangle";
    EXPECT_EQ(shot.pixel(500, 60), qRgb(255, 0, 0)) << "top of the upper arc";
    EXPECT_EQ(shot.pixel(500, 140), image(500, 140)) << "the arc's lower half is not drawn";
    // The red circle's rightmost point, 320 + 120 = 440, lies on the erased row 240.
    EXPECT_EQ(shot.pixel(440, 240), image(440, 240)) << "key colour erased the circle";
    EXPECT_EQ(shot.pixel(300, 300), image(300, 300)) << "untouched overlay is transparent";
    if (const char* path = std::getenv("IMLUX_SNAPSHOT"))
        shot.save(QString::fromLocal8Bit(path));
}
