// The teach sheet in the station: opened by the teach command, working on the live views.
#include "../StationFixture.h"

#include "CommandIds.h"
#include "HeadPattern.h"
#include "ProfileFile.h"
#include "TchItemPage.h"
#include "TchPageOther.h"
#include "TchSheet.h"
#include "imaging/Imaging.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

class StationTeach : public StationTest {
protected:
    // The station full screen with an operator logged in, and its teach sheet open.
    CTchSheet& OpenSheet() {
        Start();
        m_doc->Session().LogIn("admin");
        m_doc->OnCommand(ID_TEACH);
        CTchSheet* sheet = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CTchSheet*>(widget); found && found->isVisible())
                sheet = found;
        }
        EXPECT_NE(sheet, nullptr);
        m_sheet = sheet;
        return *sheet;
    }
    CTchItemPage& ItemPage(int index) {
        return *static_cast<CTchItemPage*>(m_sheet->GetPage(index));
    }
    std::string Roi(const char* section, const char* key) {
        return ReadProfileString(m_app / "Prod/616405_001/ROI.ini", section, key, "missing");
    }
    void TearDown() override {
        // The sheet goes before the main window: a tool window destroyed together with the
        // main window tells the document while the window is half gone.
        if (m_sheet)
            m_sheet->close();
        ProcessEventsUntil([this] { return m_sheet.isNull(); });
        StationTest::TearDown();
    }
    QPointer<CTchSheet> m_sheet;
};

} // namespace

TEST_F(StationTeach, TeachCommandOpensOneSheetOnTheScreenWhileLoggedIn) {
    Start();
    m_doc->OnCommand(ID_TEACH); // nobody logged in
    EXPECT_FALSE(m_doc->IsTeachOpen());
    m_frame.reset();
    m_doc.reset();

    CTchSheet& sheet = OpenSheet();
    EXPECT_TRUE(m_doc->IsTeachOpen());
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_TEACH));
    const QRect screen = QApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(sheet.frameGeometry()))
        << sheet.frameGeometry().width() << " x " << sheet.frameGeometry().height();
    sheet.CancelButton()->click();
    EXPECT_TRUE(ProcessEventsUntil([this] { return !m_doc->IsTeachOpen(); }));
    EXPECT_TRUE(m_doc->IsCommandEnabled(ID_TEACH));
}

// Checking an item shows the regions for editing; apply stores them in "ROI.ini".
TEST_F(StationTeach, ItemPagesShowEditAndSaveTheViewsRegions) {
    CTchSheet& sheet = OpenSheet();
    ASSERT_TRUE(g_pCCDView1 && g_pCCDView2 && g_pCCDView3);
    ASSERT_EQ(g_pCCDView1->m_shapes.GetCount(), 3);
    EXPECT_FALSE(g_pCCDView1->m_shapes.GetAt(0).m_bVisible); // nothing checked yet
    ItemPage(0).CheckBox(0)->click();
    EXPECT_TRUE(g_pCCDView1->m_shapes.GetAt(0).m_bVisible);
    EXPECT_TRUE(g_pCCDView1->m_shapes.GetAt(1).m_bVisible);
    EXPECT_FALSE(g_pCCDView1->m_shapes.GetAt(2).m_bVisible);

    ItemPage(1).CheckBox(1)->click();
    EXPECT_TRUE(g_pCCDView2->m_bEditRoi);
    EXPECT_EQ(g_pCCDView2->m_rcEdit, g_pCCDView2->m_rcRoi);
    g_pCCDView2->m_rcEdit = ImageRect{20, 30, 200, 210}; // as a drag leaves it
    sheet.SetActivePage(1);
    sheet.ApplyButton()->click();
    EXPECT_EQ(g_pCCDView2->m_rcRoi, (ImageRect{20, 30, 200, 210}));
    EXPECT_EQ(Roi("Cammera_2", "RectLeft_0"), "20");
    EXPECT_EQ(Roi("Cammera_2", "RectBottom_0"), "210");
    EXPECT_EQ(Roi("Cammera_1", "CircleWidth_0"), "missing"); // page 0 did not show

    ItemPage(1).CheckBox(1)->click();
    EXPECT_FALSE(g_pCCDView2->m_bEditRoi);
    ItemPage(0).CheckBox(0)->click();
    EXPECT_FALSE(g_pCCDView1->m_shapes.GetAt(0).m_bVisible);

    g_pCCDView1->m_shapes.GetAt(0).m_dW = 133.4;
    sheet.SetActivePage(0);
    sheet.ApplyButton()->click();
    EXPECT_EQ(Roi("Cammera_1", "CircleWidth_0"), "133");
    EXPECT_EQ(Roi("Cammera_1", "RectCenX_0"), "280");
}

// Apply on the pattern page teaches "R0"'s box (280, 280) 200 x 200 of the live CCD1 image.
TEST_F(StationTeach, PatternPageTeachesFromTheLiveHeadImage) {
    CTchSheet& sheet = OpenSheet();
    auto& page = *static_cast<CTchPageOther*>(sheet.GetPage(3));
    page.RegionCheck()->click();
    EXPECT_TRUE(g_pCCDView1->m_shapes.GetAt(2).m_bVisible);
    sheet.SetActivePage(3);
    page.ScoreEdit()->setText("72.5");
    sheet.ApplyButton()->click();
    ASSERT_TRUE(std::filesystem::exists(m_app / "Prod/616405_001/HdPat.mod"));
    const PatternQuery query = QueryPattern(m_doc->Settings().m_headPattern);
    EXPECT_EQ(query.score, 72.5);
    EXPECT_EQ(query.width, 200);
    EXPECT_EQ(query.height, 200);
    EXPECT_TRUE(ProcessEventsUntil([&page] { return page.ScoreEdit()->text() == "72.50"; }));
}

// One second after start the station loads the product's head pattern.
TEST_F(StationTeach, StartLoadsTheStoredHeadPattern) {
    {
        CProductSettings settings;
        settings.LoadAll();
        img::Id image = img::NewBuffer(img::kDefault, 1, 64, 64, 8, img::kAttrImage);
        long model = TeachPattern(image, 0, 0, 40, 30);
        ASSERT_TRUE(SavePattern(&model, PatternParams{61, true, 5, 0.5},
                                settings.GetProductFolder() + "HdPat.mod"));
        ReleasePattern(&model);
        img::Release(image);
    }
    Start();
    EXPECT_TRUE(m_doc->Settings().m_headPattern.IsEmpty());
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return !m_doc->Settings().m_headPattern.IsEmpty(); }));
    EXPECT_EQ(QueryPattern(m_doc->Settings().m_headPattern).width, 40);
}

namespace {

// Pixels of a view's overlay that are not its key colour (what is drawn on it).
int DrawnPixels(const CCameraView* view) {
    const auto overlay = static_cast<img::Id>(view->Imlux().m_lOverlay);
    long width = 0, height = 0;
    if (!overlay || !img::QueryBuffer(overlay, img::kBufSizeX, &width) ||
        !img::QueryBuffer(overlay, img::kBufSizeY, &height))
        return -1;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height));
    if (!img::GetBlock(overlay, 0, 0, width, height, pixels.data()))
        return -1;
    int drawn = 0;
    for (unsigned char p : pixels)
        drawn += p != static_cast<unsigned char>(view->Imlux().m_lKeyColor);
    return drawn;
}

void Mark(const CCameraView* view) {
    const unsigned char dot[4] = {7, 7, 7, 7};
    img::PutBlock(static_cast<img::Id>(view->Imlux().m_lOverlay), 1, 1, 2, 2, dot);
}

struct HideCase {
    const char* name;
    int page;     // 0 head circles, 3 pattern region, 1 and 2 the thread regions
    int viewNo;   // the view that shows the regions
    int activeNo; // the view last clicked, another one
};

class StationTeachHide : public StationTeach, public ::testing::WithParamInterface<HideCase> {};

CCameraView* ViewNo(int number) {
    CCameraView* views[] = {nullptr, g_pCCDView1, g_pCCDView2, g_pCCDView3};
    return views[number];
}

} // namespace

// Hiding regions clears the overlay of the view that shows them, whichever view was clicked last.
TEST_P(StationTeachHide, HidingRegionsClearsTheirOwnViewsOverlay) {
    const HideCase c = GetParam();
    CTchSheet& sheet = OpenSheet();
    CCameraView* shown = ViewNo(c.viewNo);
    CCameraView* active = ViewNo(c.activeNo);
    ASSERT_TRUE(shown && active);
    m_doc->SetActiveView(active);
    QCheckBox* check = c.page == 3 ? static_cast<CTchPageOther*>(sheet.GetPage(3))->RegionCheck()
                                   : ItemPage(c.page).CheckBox(c.page == 0 ? 0 : 1);
    check->click();
    EXPECT_GT(DrawnPixels(shown), 0);
    Mark(active);
    check->click();
    EXPECT_EQ(DrawnPixels(shown), 0) << c.name << ": the regions stay drawn";
    EXPECT_EQ(DrawnPixels(active), 4) << c.name << ": the clicked view's overlay was wiped";
}

INSTANTIATE_TEST_SUITE_P(Pages, StationTeachHide,
                         ::testing::Values(HideCase{"head circles", 0, 1, 2},
                                           HideCase{"pattern region", 3, 1, 3},
                                           HideCase{"CCD2 region", 1, 2, 1},
                                           HideCase{"CCD3 region", 2, 3, 2}),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

// Apply on a thread page whose region the operator never edited stores the region as it was.
TEST_F(StationTeach, ApplyKeepsARegionThatWasNeverEdited) {
    WriteFileText(m_app / "Prod/616405_001/ROI.ini",
                  "[Cammera_3]\nRectLeft_0=20\nRectTop_0=30\nRectRight_0=400\nRectBottom_0=300\n");
    CTchSheet& sheet = OpenSheet();
    for (int page : {1, 2}) {
        sheet.SetActivePage(page);
        sheet.ApplyButton()->click();
    }
    EXPECT_EQ(g_pCCDView2->m_rcRoi, (ImageRect{100, 100, 380, 380}));
    EXPECT_EQ(g_pCCDView3->m_rcRoi, (ImageRect{20, 30, 400, 300}));
    const char* keys[] = {"RectLeft_0", "RectTop_0", "RectRight_0", "RectBottom_0"};
    const char* ccd2[] = {"100", "100", "380", "380"};
    const char* ccd3[] = {"20", "30", "400", "300"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Roi("Cammera_2", keys[i]), ccd2[i]) << keys[i];
        EXPECT_EQ(Roi("Cammera_3", keys[i]), ccd3[i]) << keys[i];
    }
}

// With inspection on, the sheet opened by the teach command measures the live pictures (none
// come here: it says so); with inspection off its "测试" does nothing.
TEST_F(StationTeach, TestButtonMeasuresLivePicturesOnlyWithInspectionOn) {
    for (const bool inspecting : {false, true}) {
        Setup(inspecting ? "[Inspect]\nEnabled=1\nTrigger=lock\n" : "");
        Start();
        m_doc->StartInspection(); // as the deferred start-up does
        ASSERT_EQ(m_doc->Inspection() != nullptr, inspecting);
        m_doc->Session().LogIn("admin");
        m_doc->OnCommand(ID_TEACH);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CTchSheet*>(widget); found && found->isVisible())
                m_sheet = found;
        }
        ASSERT_FALSE(m_sheet.isNull());
        CTchItemPage& page = ItemPage(0);
        EXPECT_EQ(page.Edit(0, kColActual)->isReadOnly(), !inspecting);
        page.CheckBox(0)->click();
        page.TestButton()->click();
        EXPECT_EQ(page.MeasureNote(),
                  inspecting ? "No live pictures from the cameras: nothing was measured." : "");
        m_sheet->close();
        ProcessEventsUntil([this] { return m_sheet.isNull(); });
        Stop();
    }
}
