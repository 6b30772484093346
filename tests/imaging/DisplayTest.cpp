/*
 * Checks what a display shows by grabbing its Qt window as an image and comparing pixels with the
 * source frame, and when it repaints by counting paint events. The fixture gives each test a new
 * system, display, graphics context and 64 x 48 colour buffer, filled from a frame the fixture
 * keeps, so expected picture colours come from the test's own bytes. A test typically sets
 * options, attaches the buffer to the window, makes a change, then grabs or counts. The one test
 * outside the fixture compares ToImage with exact pixel values at many widths.
 */
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace img;

namespace {

// Smaller than the 160 x 120 window even when doubled to 128 x 96, so zooms 1, 2 and -2 all leave
// window area to the right of the picture and below it.
constexpr int W = 64, H = 48;

// Counts the paint events of the display's widget inside a window.
struct PaintCounter : QObject {
    // Tests set this back to 0 before an action, so the value read afterwards belongs to that
    // action alone.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which still paints itself; true would swallow
        // the paint being counted.
        return false;
    }
};

class DisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        window = std::make_unique<QWidget>();
        window->resize(160, 120);
        system = NewSystem();
        display = NewDisplay(system, kDefault, "default", kDefault);
        image = NewBuffer(system, 3, W, H, 8, kAttrImage);
        frame = test::PositionFrame(W, H);
        PutFrame(image, kPackedBgr, frame.data());
        gc = NewGraphics(system);
    }
    // Only the system is released here, while the window still exists. A test may already have
    // destroyed the window; resetting the empty pointer again does nothing.
    void TearDown() override {
        Release(system);
        window.reset();
    }
    // Renders the window with its child widgets into an image. QWidget::grab needs no visible
    // window, so most tests never call show().
    QImage Grab() { return window->grab().toImage(); }
    // Gives the colour that picture pixel (x, y) must have, from the packed blue, green, red bytes
    // of the frame. For (17, 9) the offset is (9 * 64 + 17) * 3 = 1779. The coordinates must lie
    // inside the 64 x 48 frame, as nothing checks them.
    QRgb Source(int x, int y) {
        const std::uint8_t* p = &frame[size_t((y * W + x) * 3)];
        return qRgb(p[2], p[1], p[0]);
    }
    // Asks the display for its overlay anew on each call. The result of the query is not looked
    // at, so if the query leaves id alone the caller gets Id(0).
    Id Overlay() {
        long id = 0;
        QueryDisplay(display, kDispOverlayId, &id);
        return Id(id);
    }
    std::unique_ptr<QWidget> window;
    Id system = kNone, display = kNone, image = kNone, gc = kNone;
    // Stays unchanged after SetUp, so Source() still gives the original colours after a test has
    // overwritten the buffer.
    std::vector<std::uint8_t> frame;
};

} // namespace

TEST_F(DisplayWindow, ZoomOneShowsEveryPixelAndBlackBeyond) {
    ASSERT_TRUE(ShowInWindow(display, image, window.get()));
    QImage shot = Grab();
    EXPECT_EQ(shot.pixel(0, 0), Source(0, 0));
    EXPECT_EQ(shot.pixel(W - 1, H - 1), Source(W - 1, H - 1));
    EXPECT_EQ(shot.pixel(17, 9), Source(17, 9));
    // The picture ends at column 63, so column 64 is the first one beyond it.
    EXPECT_EQ(shot.pixel(W, 0), qRgb(0, 0, 0));
}

TEST_F(DisplayWindow, ZoomTwoShowsEachPixelTwoByTwo) {
    ShowInWindow(display, image, window.get());
    ASSERT_TRUE(ZoomDisplay(display, 2, 2));
    QImage shot = Grab();
    // Picture pixel (5, 7) must fill screen pixels (10, 14) to (11, 15). The last point, (63, 23),
    // reaches screen column 127, the right edge of the doubled picture.
    for (auto [x, y] : {std::pair{0, 0}, {5, 7}, {W - 1, H / 2 - 1}})
        for (int dy : {0, 1})
            for (int dx : {0, 1})
                EXPECT_EQ(shot.pixel(2 * x + dx, 2 * y + dy), Source(x, y)) << x << "," << y;
}

TEST_F(DisplayWindow, ZoomMinusTwoShowsEverySecondPixel) {
    ShowInWindow(display, image, window.get());
    ASSERT_TRUE(ZoomDisplay(display, -2, -2));
    QImage shot = Grab();
    for (auto [x, y] : {std::pair{0, 0}, {3, 5}, {W / 2 - 1, H / 2 - 1}})
        EXPECT_EQ(shot.pixel(x, y), Source(2 * x, 2 * y)) << x << "," << y;
    // The reduced picture is 32 x 24, so column 32 and row 24 are the first outside it. Its last
    // pixel, (31, 23), shows source pixel (62, 46).
    EXPECT_EQ(shot.pixel(W / 2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(0, H / 2), qRgb(0, 0, 0));
}

TEST_F(DisplayWindow, OverlayPaletteColoursShowAndTheKeyIsTransparent) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    Id overlay = Overlay();
    ASSERT_NE(overlay, kNone);
    // The key is asked for, not assumed, so the test holds whatever value the display uses for
    // transparent overlay pixels.
    long key = -1;
    ASSERT_TRUE(QueryDisplay(display, kDispKeyColor, &key));
    // Makes the whole overlay transparent, so that only the lines drawn below can hide the
    // picture.
    Clear(overlay, double(key));
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 0, 255)};
    // Values 249 to 253 go to rows 10 to 14, one row each, and must come out as red, green,
    // yellow, blue and magenta without any table being attached.
    for (int i = 0; i < 5; ++i) {
        SetDrawColor(gc, 249 + i);
        DrawLine(gc, overlay, 0, 10 + i, W - 1, 10 + i);
    }
    QImage shot = Grab();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shot.pixel(20, 10 + i), expected[i]) << 249 + i;
    // Row 9 touches the first line and row 30 is far from all five; both still hold the key and
    // must show the picture.
    EXPECT_EQ(shot.pixel(20, 9), Source(20, 9));
    EXPECT_EQ(shot.pixel(20, 30), Source(20, 30));

    // Hiding the overlay uncovers the picture under the line in row 10, where red was seen before.
    SetDisplayOption(display, kDispOverlayShow, kDisable);
    EXPECT_EQ(Grab().pixel(20, 10), Source(20, 10));
}

TEST_F(DisplayWindow, AnAttachedTableGivesTheOverlayItsColours) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    Id table = NewBuffer(system, 3, 256, 1, 8, kAttrTable);
    // Gives all 256 entries the same colour, so the drawing value 100 used below could be any
    // index that is not the key.
    Clear(table, 0x123456);
    ASSERT_TRUE(SetDisplayOption(display, kDispOverlayLut, table));
    Release(table); // the display keeps its own copy
    SetDrawColor(gc, 100);
    DrawLine(gc, Overlay(), 0, 0, 5, 0);
    EXPECT_EQ(Grab().pixel(2, 0), qRgb(0x12, 0x34, 0x56));
}

TEST_F(DisplayWindow, AnswersItsModeOverlayAndKey) {
    // The overlay starts at -1 so that the answer kNone can be told from a query that wrote
    // nothing.
    long mode = 0, overlay = -1, key = -1;
    ASSERT_TRUE(QueryDisplay(display, kDispMode, &mode));
    EXPECT_EQ(mode, kModeWindowed);
    QueryDisplay(display, kDispOverlayId, &overlay);
    EXPECT_EQ(overlay, kNone); // nothing asked for yet
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    QueryDisplay(display, kDispOverlayId, &overlay);
    QueryDisplay(display, kDispKeyColor, &key);
    // The overlay takes the width and height of the shown buffer but has a single band, although
    // the buffer has three.
    long w = 0, h = 0, bands = 0;
    QueryBuffer(Id(overlay), kBufSizeX, &w);
    QueryBuffer(Id(overlay), kBufSizeY, &h);
    QueryBuffer(Id(overlay), kBufBands, &bands);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(bands, 1);
    // 4242 stands for a query the display does not know; it must be refused, not answered with
    // some value.
    EXPECT_FALSE(QueryDisplay(display, 4242, &mode));
}

TEST_F(DisplayWindow, WritesToTheShownBufferRepaintTheWindow) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    window->show();
    QWidget* view = window->findChild<QWidget*>();
    ASSERT_NE(view, nullptr);
    PaintCounter counter;
    view->installEventFilter(&counter);
    // Showing the window causes paints of its own. The first round of events lets them pass, and
    // the second must then count 0, or the later counts would prove nothing.
    QCoreApplication::processEvents();
    counter.paints = 0;
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    // The call names the buffer and not the display, so the repaint has to come from the display
    // learning of the write by itself.
    PutFrame(image, kPackedBgrBottomUp, frame.data());
    QCoreApplication::processEvents();
    // At least one, not exactly one: Qt decides how update requests are merged into paint events.
    EXPECT_GE(counter.paints, 1) << "a put repaints";

    counter.paints = 0;
    SetDrawColor(gc, 250);
    DrawLine(gc, Overlay(), 0, 0, 10, 10);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "overlay drawing repaints";

    counter.paints = 0;
    // With follow off the Clear changes the buffer but must not reach the window. No write follows
    // the switch back to kDefault, so the paint counted after it can only come from the Clear that
    // was held back.
    SetBufferOption(image, kBufFollow, 0);
    Clear(image, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "deferred while follow is off";
    SetBufferOption(image, kBufFollow, kDefault);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "the deferred write repaints";
}

TEST_F(DisplayWindow, FreeingTheShownBufferOrTheWindowIsSafe) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    Release(image);
    // With its buffer gone the display stays usable and shows black where the picture was.
    EXPECT_EQ(Grab().pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_NE(Overlay(), kNone) << "the overlay belongs to the display, not the buffer";
    // The window dies before the display here, the reverse of TearDown. Zooming and releasing a
    // display that has lost its window must still succeed.
    window.reset();
    EXPECT_TRUE(ZoomDisplay(display, 2, 2));
    EXPECT_TRUE(Release(display));
}

TEST_F(DisplayWindow, ReleasingTheDisplayRemovesItsWidget) {
    ShowInWindow(display, image, window.get());
    // The display adds its own child widget to the window it is given. Finding it first gives
    // meaning to the search after the release, which must come back empty.
    EXPECT_NE(window->findChild<QWidget*>(), nullptr);
    Release(display);
    EXPECT_EQ(window->findChild<QWidget*>(), nullptr);
}

TEST_F(DisplayWindow, BadCallsAreRefused) {
    EXPECT_FALSE(ShowInWindow(display, image, nullptr));
    EXPECT_FALSE(ShowInWindow(display, 999999, window.get()));
    // A zoom of 1 in one direction does not rescue a factor of 100 in the other.
    EXPECT_FALSE(ZoomDisplay(display, 100, 1));
    EXPECT_FALSE(SetDisplayOption(display, kDispOverlayLut, image)); // not 256 entries
    EXPECT_FALSE(SetDisplayOption(display, kDispOverlay, 5));
    // The refused calls must leave nothing behind: a child widget here would mean that one of them
    // had attached the display halfway.
    EXPECT_EQ(window->findChild<QWidget*>(), nullptr);
}

TEST_F(DisplayWindow, ToImageGivesTheBufferAtAZoom) {
    QImage half = ToImage(image, -2);
    ASSERT_EQ(half.size(), QSize(W / 2, H / 2));
    // At zoom -2 the target pixel is doubled to find its source: (3, 4) shows (6, 8). At zoom 2 it
    // is halved and rounded down: (7, 9) shows (3, 4).
    EXPECT_EQ(half.pixel(3, 4), Source(6, 8));
    QImage twice = ToImage(image, 2);
    EXPECT_EQ(twice.size(), QSize(2 * W, 2 * H));
    EXPECT_EQ(twice.pixel(7, 9), Source(3, 4));
    EXPECT_TRUE(ToImage(kNone).isNull());
}

// The shown picture is composed once per change and kept: every kind of change must show.
TEST_F(DisplayWindow, EveryChangeOfImageOverlayOrTableShows) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    long key = 0;
    QueryDisplay(display, kDispKeyColor, &key);
    Id overlay = Overlay();
    Clear(overlay, double(key));
    // Grabs once before any change, so that a composed picture already exists and the first step
    // has to replace it.
    EXPECT_EQ(Grab().pixel(8, 4), Source(8, 4));

    // The region's (0, 0) is the image's (8, 4), the pixel probed after each step, so a write to
    // the region must show there.
    Id region = NewRegion(image, 8, 4, 2, 2);
    struct Step {
        const char* what;
        std::function<void()> change;
        QRgb expected; // at (8, 4)
    };
    // Four pixels of blue 0, green 200, red 0.
    const std::uint8_t green[4 * 3] = {0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0};
    Id table = NewBuffer(system, 3, 256, 1, 8, kAttrTable);
    Clear(table, 0x102030);
    // The steps build on each other and must keep their order. The flipped frame puts source row
    // 43 (48 - 1 - 4) into row 4, so that is the picture colour from then on. With 249 as key the
    // line itself turns transparent and the picture returns; with the old key it takes the
    // attached table's colour again.
    const Step steps[] = {
        {"a write through a region child", [&] { PutBlock(region, 0, 0, 2, 2, green); },
         qRgb(0, 200, 0)},
        {"a new frame", [&] { PutFrame(image, kPackedBgrBottomUp, frame.data()); },
         Source(8, H - 1 - 4)},
        {"overlay drawing",
         [&] {
             SetDrawColor(gc, 249);
             DrawLine(gc, overlay, 0, 4, W - 1, 4);
         },
         qRgb(255, 0, 0)},
        {"another table", [&] { SetDisplayOption(display, kDispOverlayLut, table); },
         qRgb(0x10, 0x20, 0x30)},
        {"overlay hidden", [&] { SetDisplayOption(display, kDispOverlayShow, kDisable); },
         Source(8, H - 1 - 4)},
        {"overlay shown", [&] { SetDisplayOption(display, kDispOverlayShow, kEnable); },
         qRgb(0x10, 0x20, 0x30)},
        {"the line's value as key", [&] { SetDisplayOption(display, kDispKeyColor, 249); },
         Source(8, H - 1 - 4)},
        {"the old key back", [&] { SetDisplayOption(display, kDispKeyColor, double(key)); },
         qRgb(0x10, 0x20, 0x30)},
        {"overlay cleared", [&] { Clear(overlay, double(key)); }, Source(8, H - 1 - 4)},
        {"shown buffer cleared", [&] { Clear(image, 0x405060); }, qRgb(0x40, 0x50, 0x60)},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Grab().pixel(8, 4), step.expected) << step.what;
    }
}

TEST_F(DisplayWindow, RepaintsOnlyWhenWhatItShowsChanged) {
    SetDisplayOption(display, kDispOverlay, kEnable);
    ShowInWindow(display, image, window.get());
    window->show();
    QWidget* view = window->findChild<QWidget*>();
    ASSERT_NE(view, nullptr);
    long key = 0;
    QueryDisplay(display, kDispKeyColor, &key);
    Id overlay = Overlay();
    PaintCounter counter;
    view->installEventFilter(&counter);
    // Lets the paints caused by showing the window pass before the first step is measured.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    struct Step {
        const char* what;
        std::function<void()> action;
        bool repaints;
    };
    // Order matters, since each step starts from the state the one before it left. A write counts
    // as a change even if the bytes are the same: the new frame equals the one from SetUp and must
    // still repaint. Clearing the overlay repaints only after something was drawn on it, and
    // drawing on it no longer repaints once it is hidden.
    const Step steps[] = {
        {"clearing an empty overlay to its key", [&] { Clear(overlay, double(key)); }, false},
        {"the same zoom", [&] { ZoomDisplay(display, 1, 1); }, false},
        {"the same key", [&] { SetDisplayOption(display, kDispKeyColor, double(key)); }, false},
        {"showing a shown overlay", [&] { SetDisplayOption(display, kDispOverlayShow, kEnable); },
         false},
        {"the same buffer in the same window", [&] { ShowInWindow(display, image, window.get()); },
         false},
        {"a new frame", [&] { PutFrame(image, kPackedBgr, frame.data()); }, true},
        {"overlay drawing", [&] { DrawLine(gc, overlay, 0, 0, 5, 5); }, true},
        {"clearing the drawn overlay", [&] { Clear(overlay, double(key)); }, true},
        {"hiding the overlay", [&] { SetDisplayOption(display, kDispOverlayShow, kDisable); },
         true},
        {"drawing on the hidden overlay", [&] { DrawLine(gc, overlay, 0, 0, 5, 5); }, false},
        {"another zoom", [&] { ZoomDisplay(display, 2, 2); }, true},
    };
    for (const Step& step : steps) {
        counter.paints = 0;
        step.action();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, step.repaints) << step.what;
    }
}

// The conversion works on several pixels at a time; every width must come out exact.
TEST(DisplayPixels, EveryWidthConvertsExactly) {
    test::App();
    // The widths cover 1 to 9 without a gap, then values on and just beside multiples of 8 and 16,
    // where a conversion in groups leaves a remainder of pixels to finish.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 17, 31, 64, 641}) {
        const std::vector<std::uint8_t> frame = test::PositionFrame(w, 3);
        Id colour = NewBuffer(kDefault, 3, w, 3, 8, kAttrImage);
        Id grey = NewBuffer(kDefault, 1, w, 3, 8, kAttrImage);
        PutFrame(colour, kPackedBgr, frame.data());
        // The ramp runs from 0 in the first column to w - 1 in the last, so column x holds the
        // value x, capped at 255. At width 641, column 300 therefore holds 255.
        FillRamp(grey, 0, 0.0, w - 1, double(w - 1));
        const QImage c = ToImage(colour), g = ToImage(grey);
        // Counts mismatches, so a broken width gives one message and not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &frame[size_t((y * w + x) * 3)];
                wrong += c.pixel(x, y) != qRgb(p[2], p[1], p[0]);
                const int v = std::min(x, 255);
                wrong += g.pixel(x, y) != qRgb(v, v, v);
            }
        EXPECT_EQ(wrong, 0) << "width " << w;
        Release(colour);
        Release(grey);
    }
}

// A window above part of the picture splits what is painted into several rectangles; each of
// them shows its own part of the picture and the black beyond it.
TEST_F(DisplayWindow, AWindowAboveLeavesEveryOtherPartOfThePictureWhole) {
    QWidget outer;
    outer.resize(160, 120);
    // Qt now counts the window as a child of outer, while the fixture's unique_ptr still owns it.
    // The parent has to be taken away again before outer is destroyed, or outer would delete the
    // window as well.
    window->setParent(&outer);
    window->setGeometry(0, 0, 160, 120);
    QWidget above(&outer);
    above.setGeometry(20, 10, 16, 60); // across the picture's lower edge
    // A plain child widget does not fill its background by itself; with this set it covers what
    // lies beneath it in red.
    above.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    above.setPalette(red);
    ASSERT_TRUE(ShowInWindow(display, image, window.get()));
    above.raise();
    const QImage shot = outer.grab().toImage();
    window->setParent(nullptr);
    // The covering widget spans columns 20 to 35 and rows 10 to 69. Columns 19 and 36 and row 9
    // lie directly beside it, where a wrongly split rectangle would show first.
    for (const QPoint p : {QPoint(0, 0), QPoint(19, 30), QPoint(36, 30), QPoint(30, 5),
                           QPoint(W - 1, H - 1), QPoint(40, 9)})
        EXPECT_EQ(shot.pixel(p), Source(p.x(), p.y())) << p.x() << "," << p.y();
    // Red both over the picture (row 30) and over the black below it (row 53) shows that the
    // widget really covers the lower edge.
    EXPECT_EQ(shot.pixel(25, 30), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(30, H + 5), qRgb(255, 0, 0));
    for (const QPoint p : {QPoint(W, 0), QPoint(18, H + 5), QPoint(40, H + 5), QPoint(100, 100)})
        EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
}
