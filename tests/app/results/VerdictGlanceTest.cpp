// The verdict at a glance in its states, in both builds, drawn offscreen at the size the
// "Results View" gives it at 1024 x 768.
#include "VerdictGlance.h"

#include "GridMetrics.h"
#include "ResultColours.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "app_results_glance_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

const QSize kGlanceSize(331, 186);

SInspectedItem Item(int id, const char* name, int camera, EItemVerdict verdict) {
    SInspectedItem item;
    item.nItemId = id;
    item.strName = name;
    item.nCamera = camera;
    item.eVerdict = verdict;
    return item;
}

SInspectedPart PassedPart() {
    SInspectedPart part;
    part.bPartOk = true;
    part.bCameraInspected[0] = part.bCameraInspected[2] = true;
    part.items = {Item(1, "头径尺寸", 0, EItemVerdict::kPass),
                  Item(12, "总长", 2, EItemVerdict::kPass)};
    return part;
}

SInspectedPart FailedPart() {
    SInspectedPart part = PassedPart();
    part.bPartOk = false;
    part.bCameraOk[0] = part.bCameraOk[2] = false;
    part.items = {Item(1, "头径尺寸", 0, EItemVerdict::kTooLarge),
                  Item(5, "塞孔", 0, EItemVerdict::kError),
                  Item(12, "总长", 2, EItemVerdict::kTooSmall)};
    return part;
}

SInspectedPart NoPart() {
    SInspectedPart part = PassedPart();
    part.bPartPresent = false;
    part.bPartOk = false;
    part.items.clear();
    return part;
}

SInspectedPart TimedOutPart() {
    SInspectedPart part = PassedPart();
    part.bTimedOut = true;
    part.bPartOk = false;
    part.items.clear();
    return part;
}

struct SGlanceCase {
    const char* name;
    SInspectedPart (*part)();
    EGlanceMark mark;
    ECameraMark cameras[3];
    // Texts in the English build, then in the Chinese one.
    QString markText[2];
    QString cameraText[2]; // of CCD1
    QString failedText[2];
    QColor colour;
};

const SGlanceCase kCases[] = {
    {"ok",
     PassedPart,
     EGlanceMark::kOk,
     {ECameraMark::kOk, ECameraMark::kNone, ECameraMark::kOk},
     {"OK", "合格"},
     {"CCD1 OK", "CCD1 合格"},
     {"", ""},
     colours::kGlanceOk},
    {"ng",
     FailedPart,
     EGlanceMark::kNg,
     {ECameraMark::kNg, ECameraMark::kNone, ECameraMark::kNg},
     {"NG", "不合格"},
     {"CCD1 NG", "CCD1 不合格"},
     {"CCD1: Head diameter, Plugged recess\nCCD3: Total length", "CCD1：头径尺寸, 塞孔\nCCD3：总长"},
     colours::kGlanceNg},
    {"no part",
     NoPart,
     EGlanceMark::kNoPart,
     {ECameraMark::kNone, ECameraMark::kNone, ECameraMark::kNone},
     {"NO PART", "无料"},
     {"CCD1 –", "CCD1 –"},
     {"The head pattern was not found: no item was judged", "未找到头部图案：未检测任何项目"},
     colours::kGlanceNoPart},
    {"time-out",
     TimedOutPart,
     EGlanceMark::kTimedOut,
     {ECameraMark::kNone, ECameraMark::kNone, ECameraMark::kNone},
     {"TIME-OUT", "超时"},
     {"CCD1 –", "CCD1 –"},
     {"The inspection did not finish in time: no item was judged",
      "检测未能按时完成：未检测任何项目"},
     colours::kGlanceNg},
};

QColor PixelAt(CVerdictGlance& glance, QPoint at) {
    return glance.grab().toImage().pixelColor(at);
}

// The number of pixels inside `box` that differ from its background (its text).
int InkIn(const QImage& image, const QRect& box, const QColor& background) {
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ink += image.pixelColor(x, y) != background;
    return ink;
}

class VerdictGlanceTest : public ::testing::TestWithParam<int> {}; // 0 English, 1 Chinese

TEST_P(VerdictGlanceTest, EachStateShowsItsMarkCamerasAndReasons) {
    App();
    QTranslator translator;
    const int build = GetParam();
    if (build == 1) {
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/torvane_zh.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    for (const SGlanceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CVerdictGlance glance;
        glance.resize(kGlanceSize);
        glance.ShowPart(c.part());
        EXPECT_EQ(glance.Verdict().eMark, c.mark);
        for (int camera = 0; camera < 3; ++camera)
            EXPECT_EQ(glance.Verdict().cameras[camera], c.cameras[camera]) << camera;
        EXPECT_EQ(glance.MarkText(), c.markText[build]);
        EXPECT_EQ(glance.CameraText(0), c.cameraText[build]);
        EXPECT_EQ(glance.FailedText(), c.failedText[build]);
        EXPECT_EQ(glance.PartText(), build == 0 ? "Part 1" : "第 1 件");
        EXPECT_FALSE(glance.IsAged());
        // Drawn: the mark's box in its colour, with text in it.
        const SGlanceLayout layout = GlanceLayoutFor(kGlanceSize);
        const QImage image = glance.grab().toImage();
        EXPECT_EQ(image.pixelColor(layout.mark.topLeft() + QPoint(2, 2)), c.colour);
        EXPECT_GT(InkIn(image, layout.mark, c.colour), 100);
        // Each text shows whole: nothing of it in the outer 3 pixel columns of its box.
        auto edgeInk = [&](const QRect& box, const QColor& background) {
            return InkIn(image, QRect(box.left(), box.top(), 3, box.height()), background) +
                   InkIn(image, QRect(box.right() - 2, box.top(), 3, box.height()), background);
        };
        EXPECT_EQ(edgeInk(layout.mark, c.colour), 0);
        for (int camera = 0; camera < 3; ++camera)
            EXPECT_EQ(edgeInk(layout.cameras[camera], glance.CameraColour(camera)), 0) << camera;
        // Old: every mark grey, the text still saying what the part was and that it is old.
        glance.MarkAged();
        const QImage old = glance.grab().toImage();
        EXPECT_EQ(old.pixelColor(layout.mark.topLeft() + QPoint(2, 2)), colours::kGlanceOld);
        EXPECT_EQ(glance.MarkText(), c.markText[build]);
        EXPECT_EQ(glance.AgeText(), build == 0 ? "0 s ago, old" : "0 秒前，已过时");
    }
    QCoreApplication::removeTranslator(&translator);
}

INSTANTIATE_TEST_SUITE_P(Builds, VerdictGlanceTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "English" : "Chinese"; });

TEST(VerdictGlanceStateTest, APartTurnsGreyWhenOldAndTheNextIsCurrentAgain) {
    App();
    CVerdictGlance glance;
    glance.resize(kGlanceSize);
    glance.SetFreshMs(50);
    glance.ShowPart(FailedPart());
    EXPECT_EQ(glance.MarkColour(), colours::kGlanceNg);
    EXPECT_TRUE(QTest::qWaitFor([&] { return glance.IsAged(); }, 2000));
    const SGlanceLayout layout = GlanceLayoutFor(kGlanceSize);
    EXPECT_EQ(PixelAt(glance, layout.mark.topLeft() + QPoint(2, 2)), colours::kGlanceOld);
    EXPECT_EQ(PixelAt(glance, layout.cameras[0].topLeft() + QPoint(2, 2)), colours::kGlanceOld);
    EXPECT_EQ(glance.MarkText(), "NG"); // still says what the old part was
    EXPECT_EQ(glance.AgeText(), "0 s ago, old");
    // The next part is current and numbered on.
    glance.ShowPart(PassedPart());
    EXPECT_FALSE(glance.IsAged());
    EXPECT_EQ(glance.PartText(), "Part 2");
    EXPECT_EQ(PixelAt(glance, layout.mark.topLeft() + QPoint(2, 2)), colours::kGlanceOk);
    EXPECT_EQ(glance.AgeText(), "0 s ago");
}

TEST(VerdictGlanceStateTest, TriggerAgesAtOnceAndClearStartsTheNumberingAgain) {
    App();
    CVerdictGlance glance;
    glance.resize(kGlanceSize);
    glance.MarkAged(); // nothing shown: nothing to age
    EXPECT_FALSE(glance.IsAged());
    EXPECT_EQ(glance.Verdict().eMark, EGlanceMark::kNone);
    EXPECT_EQ(glance.FailedText(), "No part judged yet");
    EXPECT_EQ(glance.PartText(), "");
    glance.ShowPart(PassedPart());
    glance.ShowPart(PassedPart());
    glance.MarkAged();
    EXPECT_TRUE(glance.IsAged());
    EXPECT_EQ(glance.MarkColour(), colours::kGlanceOld);
    glance.Clear();
    EXPECT_EQ(glance.MarkColour(), colours::kGlanceNone);
    glance.ShowPart(NoPart());
    EXPECT_EQ(glance.PartText(), "Part 1");
}

// From the glance's smallest size in the layouts (the corner: 340 x 128) to a large pane, no
// text is below 12 pixels and the mark is at least 40 (about 12 mm on a 15-inch 1024 x 768
// screen).
TEST(VerdictGlanceStateTest, TextIsNeverBelowTwelvePixels) {
    for (QSize size : {QSize(340, 128), kGlanceSize, QSize(600, 220)}) {
        const SGlanceLayout layout = GlanceLayoutFor(size);
        for (int px : {layout.nMarkPx, layout.nPartPx, layout.nCameraPx, layout.nFailedPx})
            EXPECT_GE(px, kMinCellTextPx) << size.width() << " x " << size.height();
        EXPECT_GE(layout.nMarkPx, 40) << "the mark reads from a metre";
    }
}

// Every background the results view paints text on, grids and glance, from the code's own
// table: the text colour chosen for it reaches the 4.5 : 1 of body text.
TEST(ResultColoursTest, EveryBackgroundCarriesTextOfAtLeastBodyContrast) {
    ASSERT_GE(ResultBackgrounds().size(), 20u);
    for (const QColor& background : ResultBackgrounds())
        EXPECT_GE(ContrastRatio(ReadableTextColor(background), background), 4.5)
            << background.name().toStdString();
}

} // namespace
