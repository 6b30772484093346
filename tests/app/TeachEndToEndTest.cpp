// The teach sheet with the real programs under Xvfb: an operator logs in and opens "Teach" from
// the camera menu. Checking a head item shows CCD1's circles; dragging "C0" with the mouse and
// confirming saves the item and the moved circle in the product's files. On "Other Settings",
// "Apply" teaches the head pattern from "R0" of the live CCD1 picture, saves "HdPat.mod" and
// shows the pattern in the page's frame.
//
// Without a window manager the sheet has no title bar and covers most of CCD1; the tests move
// it aside with xdotool, as an operator would drag it, and back before pressing its buttons.
#include "EndToEndFixture.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace e2e;

class TeachEndToEnd : public StationEndToEnd {
protected:
    // "左右" at zoom 1: CCD1's image pixel (x, y) lies at screen (x, kLeftRightImageTop + y).
    static QPoint Ccd1Screen(double x, double y) {
        return {static_cast<int>(std::lround(x)),
                kLeftRightImageTop + static_cast<int>(std::lround(y))};
    }

    // Starts the station, logs in and opens the teach sheet ("Teach Setup", three entries below
    // "Log Out" once logged in); m_sheet is its frame on the screen.
    void OpenSheetLoggedIn() {
        m_station = StartStation();
        // A station that cannot start ends the wait at once.
        ASSERT_TRUE(WaitFor(
            [&] {
                return !IsAlive(m_station) || RunX({"xdotool", "search", "--onlyvisible", "--name",
                                                    "^zizudoreV2\\.00$"}) == 0;
            },
            20000));
        ASSERT_TRUE(IsAlive(m_station)) << ReadFileText(m_app / "station.log");
        usleep(1000 * 1000); // full-screen placement and the first frames
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_NO_FATAL_FAILURE(ChooseFromSetup(3));
        ASSERT_TRUE(WaitForWindows(2)) << "the teach sheet did not open";
        ASSERT_TRUE(WaitFor(
            [&] {
                m_sheet = WindowRect("Teach");
                return m_sheet.width() > 600 && m_sheet.height() > 300;
            },
            5000))
            << "sheet " << m_sheet.width() << " x " << m_sheet.height();
        usleep(500 * 1000); // the first paint and the pattern page's timer
    }

    void Click(QPoint at) {
        ASSERT_EQ(RunX({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()),
                        "sleep", "0.2", "click", "1"}),
                  0);
        usleep(400 * 1000);
    }

    // Hover (the shape under the mouse is selected by moves), press, move in small steps with
    // pauses, release: the way a hand drags.
    void Drag(QPoint from, QPoint to, int steps) {
        const auto move = [](QPoint p) {
            return std::vector<std::string>{"mousemove", std::to_string(p.x()),
                                            std::to_string(p.y()), "sleep", "0.15"};
        };
        std::vector<std::string> args = {"xdotool"};
        for (QPoint p : {from + QPoint(-2, 0), from + QPoint(-1, 0), from})
            for (const std::string& a : move(p))
                args.push_back(a);
        args.insert(args.end(), {"mousedown", "1", "sleep", "0.2"});
        for (int step = 1; step <= steps; ++step)
            for (const std::string& a : move(from + (to - from) * step / steps))
                args.push_back(a);
        args.insert(args.end(), {"mouseup", "1"});
        ASSERT_EQ(RunX(args), 0);
        usleep(400 * 1000);
    }

    // Moves the sheet's top-left corner to `to`.
    void MoveSheet(QPoint to) {
        ASSERT_EQ(RunX({"xdotool", "search", "--onlyvisible", "--name", "^Teach$", "windowmove",
                        std::to_string(to.x()), std::to_string(to.y())}),
                  0);
        ASSERT_TRUE(WaitFor([&] { return WindowRect("Teach").topLeft() == to; }, 5000));
        usleep(400 * 1000); // the views beneath repaint
    }
    // Out of CCD1's way: over CCD2, its right part beyond the screen.
    void MoveSheetAside() { MoveSheet(QPoint(520, m_sheet.y())); }
    void MoveSheetBack() { MoveSheet(m_sheet.topLeft()); }

    QImage Shot(const std::string& name) {
        const QImage screen = GrabScreen();
        SaveShot(screen, name);
        return screen;
    }

    // Places of the sheet's controls, from its corners (the skin's layout).
    QPoint OkButton() const { return {m_sheet.right() - 265, m_sheet.bottom() - 22}; }
    QPoint ApplyButton() const { return {m_sheet.right() - 57, m_sheet.bottom() - 22}; }
    QPoint Tab(int page) const {
        static const int offsets[] = {90, 265, 445, 574};
        return m_sheet.topLeft() + QPoint(offsets[page], 19);
    }

    std::string ProductFile(const char* name) const {
        return m_app / ("Prod/616405_001/" + std::string(name));
    }
    double RoiValue(const char* key) {
        return std::atof(
            ReadProfileString(ProductFile("ROI.ini"), "Cammera_1", key, "nan").c_str());
    }

    // How many of the points at `radius` around `centre`, one per listed angle, have a pixel of
    // the colour within 2 pixels (the outline is 1 pixel wide, the angles are rounded).
    template <typename Colour>
    static int OutlineHits(const QImage& screen, QPointF centre, double radius,
                           std::initializer_list<int> anglesDeg, Colour colour) {
        int hits = 0;
        for (int angle : anglesDeg) {
            const double a = angle * M_PI / 180.0;
            const int x = static_cast<int>(std::lround(centre.x() + radius * std::cos(a)));
            const int y = static_cast<int>(std::lround(centre.y() - radius * std::sin(a)));
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                for (int dx = -2; dx <= 2 && !hit; ++dx)
                    hit = screen.valid(x + dx, y + dy) && colour(screen.pixelColor(x + dx, y + dy));
            hits += hit;
        }
        return hits;
    }
    static bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    static bool IsGreen(const QColor& c) {
        return c.green() > 200 && c.red() < 60 && c.blue() < 60;
    }

    // The pattern page's frame: the first 300 pixel long light line in the sheet is its top.
    QRect FindPatternFrame(const QImage& screen) const {
        const QRect area = m_sheet.intersected(screen.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                run = screen.pixelColor(x, y).lightness() > 200 ? run + 1 : 0;
                if (run == 300)
                    return QRect(x - 299, y, 300, 250);
            }
        }
        return {};
    }

    QRect m_sheet;
};

struct GreyStats {
    double mean = 0;
    double deviation = 0;
    int levels = 0;
};
GreyStats Grey(const QImage& image, const QRect& area) {
    GreyStats stats;
    double sum = 0, squares = 0;
    std::set<int> levels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            sum += g;
            squares += double(g) * g;
            levels.insert(g);
        }
    }
    const double n = double(area.width()) * area.height();
    stats.mean = sum / n;
    stats.deviation = std::sqrt(std::max(0.0, squares / n - stats.mean * stats.mean));
    stats.levels = static_cast<int>(levels.size());
    return stats;
}

// Mean absolute grey difference of two equally large areas.
double MeanDifference(const QImage& a, const QRect& areaA, const QImage& b, const QRect& areaB) {
    double sum = 0;
    for (int y = 0; y < areaA.height(); ++y)
        for (int x = 0; x < areaA.width(); ++x)
            sum += std::abs(qGray(a.pixel(areaA.left() + x, areaA.top() + y)) -
                            qGray(b.pixel(areaB.left() + x, areaB.top() + y)));
    return sum / (double(areaA.width()) * areaA.height());
}

TEST_F(TeachEndToEnd, DraggedHeadCircleAndCheckedItemAreSavedWithOk) {
    ASSERT_NO_FATAL_FAILURE(OpenSheetLoggedIn());
    Shot("teach-page0.png");
    // "Head diameter", the first item of page 0.
    ASSERT_NO_FATAL_FAILURE(Click(m_sheet.topLeft() + QPoint(58, 70)));
    ASSERT_NO_FATAL_FAILURE(MoveSheetAside());

    // The checked item shows "C0" (radius 120 about 320, 240) in red on CCD1.
    const QImage shown = Shot("teach-c0-shown.png");
    const QPointF oldCentre = Ccd1Screen(320, 240);
    // Angles where neither "C1" nor the moved "C0" lie near.
    const auto oldOnly = {90, 120, 150, 180, 210};
    EXPECT_EQ(OutlineHits(shown, oldCentre, 120, oldOnly, IsRed), 5);

    // A press a few pixels off the centre grabs the circle as a whole.
    ASSERT_NO_FATAL_FAILURE(Drag(Ccd1Screen(323, 237), Ccd1Screen(363, 267), 8));
    const QImage dragged = Shot("teach-c0-dragged.png");
    const QPointF newCentre = Ccd1Screen(360, 270);
    EXPECT_EQ(OutlineHits(dragged, newCentre, 120, {0, 45, 90, 180, 270, 315}, IsGreen), 6);
    EXPECT_EQ(OutlineHits(dragged, oldCentre, 120, oldOnly, IsRed), 0);
    // Nothing is saved before the sheet is confirmed.
    EXPECT_TRUE(std::isnan(RoiValue("CircleCenX_0")));

    ASSERT_NO_FATAL_FAILURE(MoveSheetBack());
    ASSERT_NO_FATAL_FAILURE(Click(OkButton()));
    // "OK" says the change is in force, over the sheet; its box closes the sheet.
    EXPECT_TRUE(WaitForWindows(3)) << "no message box over the sheet";
    Shot("teach-ok.png");
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitForWindows(1)) << "the teach sheet stayed open";

    const std::string items = ProductFile("HdMs.ini");
    EXPECT_EQ(ReadProfileString(items, "HeadD", "IsCheck", ""), "true") << ReadFileText(items);
    // Unchecked as it read without the key: the save adds none that would hold the default.
    EXPECT_EQ(ReadProfileString(items, "DianD", "IsCheck", "<none>"), "<none>");
    // Moved by the drag (40, 30) give or take the grab's rounding; size and "C1" stay.
    EXPECT_NEAR(RoiValue("CircleCenX_0"), 360, 2) << ReadFileText(ProductFile("ROI.ini"));
    EXPECT_NEAR(RoiValue("CircleCenY_0"), 270, 2);
    EXPECT_EQ(RoiValue("CircleWidth_0"), 120);
    EXPECT_EQ(RoiValue("CircleCenX_1"), 350);
    EXPECT_EQ(RoiValue("CircleCenY_1"), 240);
    EXPECT_EQ(RoiValue("CircleWidth_1"), 80);

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

TEST_F(TeachEndToEnd, ApplyOnOtherPageTeachesTheHeadPatternFromR0OfTheLivePicture) {
    ASSERT_NO_FATAL_FAILURE(OpenSheetLoggedIn());
    // The thread pages, for the pictures only.
    ASSERT_NO_FATAL_FAILURE(Click(Tab(1)));
    Shot("teach-page1.png");
    ASSERT_NO_FATAL_FAILURE(Click(Tab(2)));
    Shot("teach-page2.png");

    ASSERT_NO_FATAL_FAILURE(Click(Tab(3))); // "Other Settings"
    const QImage before = Shot("teach-page3.png");
    const QRect frame = FindPatternFrame(before);
    ASSERT_FALSE(frame.isEmpty()) << "no pattern frame on the page";
    // No pattern yet: the frame's inside is one colour.
    EXPECT_LE(Grey(before, frame.adjusted(3, 3, -3, -3)).levels, 2);
    EXPECT_FALSE(std::filesystem::exists(ProductFile("HdPat.mod")));

    // "Show and adjust the region" shows "R0" (200 x 200 about 280, 280) on CCD1.
    ASSERT_NO_FATAL_FAILURE(Click(m_sheet.topLeft() + QPoint(240, 196)));
    ASSERT_NO_FATAL_FAILURE(MoveSheetAside());
    const QImage live = Shot("teach-r0-shown.png");
    for (QPoint edge : {Ccd1Screen(280, 180), Ccd1Screen(180, 280), Ccd1Screen(280, 380)}) {
        int red = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                red += IsRed(live.pixelColor(edge + QPoint(dx, dy)));
        EXPECT_GT(red, 0) << "no outline of R0 near " << edge.x() << ", " << edge.y();
    }
    ASSERT_NO_FATAL_FAILURE(MoveSheetBack());

    ASSERT_NO_FATAL_FAILURE(Click(ApplyButton()));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ProductFile("HdPat.mod")); }, 5000));
    EXPECT_GT(std::filesystem::file_size(ProductFile("HdPat.mod")), 200u * 200u);
    usleep(500 * 1000);
    Shot("teach-page3-applied.png");
    EXPECT_TRUE(WaitForWindows(2)) << "Apply must keep the sheet open";
    // Aside again, one picture holds both the pattern and CCD1.
    ASSERT_NO_FATAL_FAILURE(MoveSheetAside());
    const QImage after = Shot("teach-pattern-and-ccd1.png");

    // The 200 x 200 pattern is centred in the frame and shows R0's part of CCD1's picture, the
    // head's dark hexagon on the light rings, without the red outline drawn over the picture.
    // A new simulated part arrives every few seconds, so the picture before or the one after
    // "Apply" holds the part that was taught.
    const QRect pattern(frame.translated(520 - m_sheet.x(), 0).center() - QPoint(94, 94),
                        QSize(190, 190));
    const QRect box(Ccd1Screen(185, 185), QSize(190, 190));
    const GreyStats shown = Grey(after, pattern);
    EXPECT_GT(shown.deviation, 30) << "levels " << shown.levels;
    const double differenceBefore = MeanDifference(after, pattern, live, box);
    const double differenceAfter = MeanDifference(after, pattern, after, box);
    EXPECT_LT(std::min(differenceBefore, differenceAfter), 10)
        << differenceBefore << ", " << differenceAfter;
    int red = 0;
    for (int y = pattern.top() - 5; y <= pattern.bottom() + 5; ++y)
        for (int x = pattern.left() - 5; x <= pattern.right() + 5; ++x)
            red += IsRed(after.pixelColor(x, y));
    EXPECT_EQ(red, 0);

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

} // namespace
