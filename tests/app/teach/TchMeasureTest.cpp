// The item pages' "Test" and "Calibrate" with inspection on (a measurer given), and inert without.
#include "TchItemPage.h"
#include "TchSheet.h"
#include "TeachFixture.h"

#include "InspectReasons.h"
#include "ProfileFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

// Gives an item's slot in the arrays that hold one setting or result per item. The enumerator's
// own number is the slot, so a change in the order of the enumerators moves the slots with it.
constexpr std::size_t Index(EInspectItem item) {
    return static_cast<std::size_t>(item);
}

// Answers with the measurement the test scripts and keeps the items it was asked with.
class CFakeMeasurer : public CItemMeasurer {
public:
    SLiveMeasurement
    MeasureLive(const std::array<SItemSetting, kInspectItemCount>& items) override {
        // A full copy, so a test can still look at the asked settings after the click has
        // returned. It stays empty until the first call, which is why the tests assert it before
        // they read it: an empty one means the button asked for no measurement.
        m_asked = items;
        ++m_nCalls;
        return m_answer;
    }
    // Read anew at each call, so a test may change it between two clicks and the second click gets
    // the new answer.
    SLiveMeasurement m_answer;
    std::optional<std::array<SItemSetting, kInspectItemCount>> m_asked;
    // Counts the calls, so a test can show that a refusal came before any measuring.
    int m_nCalls = 0;
};

// Builds one judged item as the inspection would hand it over. The verdict is taken as given and
// the value is not compared with any limits here, so 0.2 is "too large" because the test says so.
SInspectedItem Judged(EInspectItem item, int camera, double value, EItemVerdict verdict,
                      const char* reason = "") {
    SInspectedItem judged;
    // Item ids start at 1 while the enumerators are used as slots from 0, so the item in slot 0
    // gets id 1.
    judged.nItemId = static_cast<int>(item) + 1;
    judged.nCamera = camera;
    judged.dValue = value;
    judged.eVerdict = verdict;
    judged.strReason = reason;
    return judged;
}

// Tells by colour ranges, not by one exact shade, whether the field's text is red: black fails on
// the red part and white on the green part.
bool ShownInRed(QLineEdit* edit) {
    // A style sheet reaches the palette when the widget is polished, which Qt may put off until it
    // is shown. Fields on a page that is not in front would otherwise still report their old
    // colour.
    edit->ensurePolished();
    const QColor text = edit->palette().color(QPalette::Text);
    return text.red() > 200 && text.green() < 80;
}

class TchMeasure : public TeachTest {
protected:
    // The sheet over the product's settings; with `measuring`, inspection is on.
    CTchSheet& Open(bool measuring = true) {
        // Settings are read before the sheet is built, because the pages fill their fields from
        // them when they open.
        m_settings.LoadAll();
        auto measurer = std::make_unique<CFakeMeasurer>();
        // The raw pointer has to be taken before the unique_ptr is moved away below. It is good
        // while the sheet lives. With inspection off the fake dies at the end of this method, so
        // the pointer is null and must not be used.
        m_pMeasurer = measuring ? measurer.get() : nullptr;
        // On a second Open the new sheet is built first and the old one is destroyed by the
        // assignment.
        m_sheet = std::make_unique<CTchSheet>(&m_settings,
                                              std::make_unique<CFakeTeachViews>(&m_log, 0, QRect()),
                                              nullptr, measuring ? std::move(measurer) : nullptr);
        m_sheet->show();
        return *m_sheet;
    }
    void TearDown() override {
        // The sheet was given the addresses of the settings and, through the fake views, of the
        // log, so it goes first, before the base class cleans up.
        m_sheet.reset();
        TeachTest::TearDown();
    }
    // The cast is unchecked: it holds for indexes 0 to 2, the item pages. Page 3 is of another
    // class.
    CTchItemPage& Page(int index) { return *static_cast<CTchItemPage*>(m_sheet->GetPage(index)); }
    // CCD3's page with "Total length" (row 1) measured at `pixels` by the fake engine.
    void MeasureTotalLengthAt(double pixels) {
        // The answer has two halves. "Test" shows the judged items in `part`, while "Calibrate"
        // needs the raw pixels in `result`. Both halves must say that a part is present.
        SLiveMeasurement& answer = m_pMeasurer->m_answer;
        answer.bMeasured = true;
        answer.part.bPartPresent = true;
        answer.result.bPartPresent = true;
        SItemResult& total = answer.result.items[Index(EInspectItem::kTotalLength)];
        total.eVerdict = EVerdict::kPass;
        total.bHasValue = true;
        total.dValuePx = pixels;
    }

    CProductSettings m_settings;
    std::vector<std::string> m_log;
    // Declared after the settings and the log, so it is also destroyed before them.
    std::unique_ptr<CTchSheet> m_sheet;
    CFakeMeasurer* m_pMeasurer = nullptr;
};

} // namespace

TEST_F(TchMeasure, WithInspectionOffTestAndCalibrateDoNothing) {
    Open(false);
    CTchItemPage& page = Page(2);
    page.CheckBox(1)->click();
    EXPECT_TRUE(page.Edit(1, kColActual)->isReadOnly());
    // Read-only stops typing but not setText, so Calibrate finds a usable size here and still has
    // to do nothing.
    page.Edit(1, kColActual)->setText("9"); // even when text got there
    page.TestButton()->click();
    page.CalibrateButton(1)->click();
    EXPECT_EQ(page.Edit(1, kColScore)->text(), "");
    EXPECT_EQ(page.Edit(1, kColScale)->text(), "1.000");
    // No note at all: the buttons do not even explain themselves when there is no measurer.
    EXPECT_EQ(page.MeasureNote(), "");
}

// The page's own values, saved or not, are what is judged; the other cameras' items are left out.
TEST_F(TchMeasure, TestFillsTheCheckedItemsWithTheJudgedValuesRedWhereTheyFail) {
    Open();
    EXPECT_FALSE(Page(0).Edit(0, kColActual)->isReadOnly());
    CTchItemPage& page = Page(0);
    page.CheckBox(0)->click(); // Head diameter
    page.CheckBox(2)->click(); // Roundness
    page.CheckBox(5)->click(); // Recess centring
    page.CheckBox(7)->click(); // Plugged recess
    // Typed but not applied. The 5.0 looked for in the asked settings can therefore come from the
    // field alone, not from the stored settings.
    page.Edit(0, kColMin)->setText("5");
    Page(2).CheckBox(1)->click(); // another page's item
    SLiveMeasurement& answer = m_pMeasurer->m_answer;
    answer.bMeasured = true;
    answer.part.bPartPresent = true;
    answer.part.items = {
        Judged(EInspectItem::kHeadDiameter, 0, 5.12345, EItemVerdict::kPass),
        Judged(EInspectItem::kRoundness, 0, 0, EItemVerdict::kError, "no edge"),
        Judged(EInspectItem::kRecessConcentric, 0, 0.2, EItemVerdict::kTooLarge),
        Judged(EInspectItem::kPluggedRecess, 0, 0, EItemVerdict::kError, reason::kRecessNotFound)};
    // Row 1 stays unchecked. The old text shows that a test clears the scores of rows it does not
    // measure.
    page.Edit(1, kColScore)->setText("stale");

    page.TestButton()->click();
    ASSERT_TRUE(m_pMeasurer->m_asked);
    const auto& asked = *m_pMeasurer->m_asked;
    EXPECT_TRUE(asked[Index(EInspectItem::kHeadDiameter)].bCheck);
    EXPECT_EQ(asked[Index(EInspectItem::kHeadDiameter)].dMin, 5.0);
    EXPECT_FALSE(asked[Index(EInspectItem::kPlating)].bCheck);
    EXPECT_FALSE(asked[Index(EInspectItem::kTotalLength)].bCheck);

    // 5.12345 is cut to three decimals, and a passing value keeps the normal text colour.
    EXPECT_EQ(page.Edit(0, kColScore)->text(), "5.123");
    EXPECT_FALSE(ShownInRed(page.Edit(0, kColScore)));
    // An item with an error shows the word instead of its value, which is 0 here and would read as
    // a measurement.
    EXPECT_EQ(page.Edit(2, kColScore)->text(), "Error");
    EXPECT_TRUE(ShownInRed(page.Edit(2, kColScore)));
    EXPECT_EQ(page.Edit(2, kColScore)->toolTip(), "no edge");
    EXPECT_EQ(page.Edit(5, kColScore)->text(), "0.200");
    EXPECT_TRUE(ShownInRed(page.Edit(5, kColScore)));
    // A region that missed the part: what to teach, the whole reason as the tool tip.
    EXPECT_EQ(page.Edit(7, kColScore)->text(), "Teach C1");
    EXPECT_EQ(page.Edit(7, kColScore)->toolTip().toStdString(), reason::kRecessNotFound);
    EXPECT_EQ(page.Edit(1, kColScore)->text(), ""); // unchecked
    // Four judged items, one pass. The two errors count as failing along with the one that is too
    // large: 4 - 1 = 3.
    EXPECT_EQ(page.MeasureNote(), "Items measured: 4, failing: 3.");

    // The next part passes: the red goes.
    answer.part.items = {Judged(EInspectItem::kHeadDiameter, 0, 5.2, EItemVerdict::kPass),
                         Judged(EInspectItem::kRoundness, 0, 1.5, EItemVerdict::kPass),
                         Judged(EInspectItem::kRecessConcentric, 0, 0.01, EItemVerdict::kPass)};
    // `answer` refers into the fake, so this click already gets the new items. Row 7 is still
    // checked but has no judged item now, and the note says 3: it counts what was judged, not the
    // ticked boxes.
    page.TestButton()->click();
    EXPECT_FALSE(ShownInRed(page.Edit(5, kColScore)));
    EXPECT_EQ(page.MeasureNote(), "Items measured: 3, all pass.");
}

TEST_F(TchMeasure, TestSaysWhyNothingWasMeasured) {
    struct Case {
        bool measured, present, anyChecked;
        const char* note;
    };
    // Each case breaks one condition and leaves the others good, so the note can be traced to that
    // condition.
    const Case cases[] = {
        {true, true, false, "Check the items to test first."},
        {false, false, true, "No live pictures from the cameras: nothing was measured."},
        {true, false, true, "No part: the head pattern was not found."},
    };
    for (const Case& c : cases) {
        // A new sheet and a new fake for each case, so no tick, score or answer carries over from
        // the one before.
        Open();
        CTchItemPage& page = Page(1);
        if (c.anyChecked)
            page.CheckBox(0)->click();
        page.Edit(0, kColScore)->setText("1.000"); // an earlier test's value
        m_pMeasurer->m_answer.bMeasured = c.measured;
        m_pMeasurer->m_answer.part.bPartPresent = c.present;
        // A passing 2.0 is on offer in all three cases. The empty score at the end shows that it
        // is ignored, and that the earlier 1.000 is cleared as well.
        m_pMeasurer->m_answer.part.items = {
            Judged(EInspectItem::kHeadHeight, 1, 2.0, EItemVerdict::kPass)};
        page.TestButton()->click();
        EXPECT_EQ(page.MeasureNote(), c.note);
        EXPECT_EQ(page.Edit(0, kColScore)->text(), "") << c.note;
    }
}

// Pixel size = actual size / measured pixels, shown at once and stored when the page applies.
TEST_F(TchMeasure, CalibrateSetsThePixelSizeFromTheActualSizeOverThePixels) {
    CTchSheet& sheet = Open();
    CTchItemPage& page = Page(2);
    // Apply saves the page that is showing, so the sheet has to be on page 2 before the button is
    // pressed further down.
    sheet.SetActivePage(2);
    MeasureTotalLengthAt(300.0);
    // Blanks around the number are accepted; the note shows the size as 9.000.
    page.Edit(1, kColActual)->setText(" 9.000 ");
    // The row's box is not ticked. Calibrate asks for its own item regardless, so a size can be
    // calibrated before the item is inspected.
    page.CalibrateButton(1)->click();
    ASSERT_TRUE(m_pMeasurer->m_asked);
    EXPECT_TRUE((*m_pMeasurer->m_asked)[Index(EInspectItem::kTotalLength)].bCheck); // unchecked row
    // 9 / 300 = 0.03, padded to the usual three decimals.
    EXPECT_EQ(page.Edit(1, kColScale)->text(), "0.030");
    EXPECT_EQ(page.MeasureNote(),
              "Total length: 9.000 mm / 300.0 pixels = 0.030 mm per pixel (stored when the page is "
              "applied).");
    EXPECT_EQ(ReadProfileString(Product("WlyRr.ini"), "TotalLen", "ScaleValue", "missing"),
              "missing"); // not before the page applies
    sheet.ApplyButton()->click();
    EXPECT_EQ(ReadProfileString(Product("WlyRr.ini"), "TotalLen", "ScaleValue", "missing"),
              "0.030");
    // An exact comparison works here: 9, 300 and the quotient's nearest double give the same
    // number as the literal 0.03, and "0.030" reads back to it too.
    EXPECT_EQ(m_settings.Item(ItemId::TotalLen).ScaleValue, 0.03);
}

// 6.2 mm over 304 pixels is 0.0203947 mm per pixel: shown, stored and taken over with its
// digits (three decimals would make it 0.020 and measure the part 6.080 mm).
TEST_F(TchMeasure, CalibrationKeepsItsSignificantDigitsOnThePageAndInTheFile) {
    CTchSheet& sheet = Open();
    CTchItemPage& page = Page(2);
    sheet.SetActivePage(2);
    MeasureTotalLengthAt(304.0);
    page.Edit(1, kColActual)->setText("6.2");
    page.CalibrateButton(1)->click();
    EXPECT_EQ(page.Edit(1, kColScale)->text(), "0.0203947");
    EXPECT_EQ(
        page.MeasureNote(),
        "Total length: 6.200 mm / 304.0 pixels = 0.0203947 mm per pixel (stored when the page is "
        "applied).");
    sheet.ApplyButton()->click();
    EXPECT_EQ(ReadProfileString(Product("WlyRr.ini"), "TotalLen", "ScaleValue", ""), "0.0203947");
    // 0.0203947 x 304 = 6.19999, well inside the 0.001 allowed. The 6.080 that three decimals give
    // would fail.
    EXPECT_NEAR(m_settings.Item(ItemId::TotalLen).ScaleValue * 304.0, 6.2, 0.001);
    EXPECT_EQ(page.Edit(1, kColMin)->text(), "1.000"); // the other columns keep three decimals
    // The sheet is dropped and opened again, so the value checked next has come back through the
    // file and not from a field that was left filled.
    m_sheet.reset();
    Open();
    EXPECT_EQ(Page(2).Edit(1, kColScale)->text(), "0.0203947");
    EXPECT_EQ(Page(2).Edit(1, kColMax)->text(), "3.000");
}

TEST_F(TchMeasure, CalibrateRefusesAnActualSizeThatIsNoSizeWithoutMeasuring) {
    // Three kinds of refusal: nothing entered (blanks count as nothing), a number that is not
    // above 0, and text that is not a finite number as a whole. "9 mm" is refused here, whereas
    // the limit fields store the number that their text starts with.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Total length: enter the reference part's actual size in mm first."},
        {"   ", "Total length: enter the reference part's actual size in mm first."},
        {"0", "Total length: the actual size must be greater than 0 mm."},
        {"-9", "Total length: the actual size must be greater than 0 mm."},
        {"abc", "Total length: \"abc\" is not a size; enter the actual size in mm, e.g. 9.000."},
        {"9 mm", "Total length: \"9 mm\" is not a size; enter the actual size in mm, e.g. 9.000."},
        {"inf", "Total length: \"inf\" is not a size; enter the actual size in mm, e.g. 9.000."},
    };
    Open();
    CTchItemPage& page = Page(2);
    // A good measurement is ready, so a pixel size that stays at 1.000 is due to the text alone.
    MeasureTotalLengthAt(300.0);
    for (const auto& [text, note] : cases) {
        page.Edit(1, kColActual)->setText(text);
        page.CalibrateButton(1)->click();
        EXPECT_EQ(page.MeasureNote(), note) << text;
        EXPECT_EQ(page.Edit(1, kColScale)->text(), "1.000") << text;
    }
    // One sheet serves all seven clicks, so 0 means that none of them reached the measurer.
    EXPECT_EQ(m_pMeasurer->m_nCalls, 0);
}

TEST_F(TchMeasure, CalibrateSaysWhenTheLengthWasNotMeasured) {
    Open();
    CTchItemPage& page = Page(2);
    page.Edit(1, kColActual)->setText("9");
    // Sets a measured, present part. The lines after it must follow this call, since it marks the
    // length as passed and as having a value.
    MeasureTotalLengthAt(0.0);
    SItemResult& total = m_pMeasurer->m_answer.result.items[Index(EInspectItem::kTotalLength)];
    total.eVerdict = EVerdict::kError;
    total.bHasValue = false;
    total.strReason = "tail not found";
    page.CalibrateButton(1)->click();
    EXPECT_EQ(page.MeasureNote(), "Total length could not be measured: tail not found");
    EXPECT_EQ(page.Edit(1, kColScale)->text(), "1.000");

    // The item still carries "tail not found", but a missing picture comes first: the note speaks
    // of the cameras and not of the item.
    m_pMeasurer->m_answer.bMeasured = false;
    page.CalibrateButton(1)->click();
    EXPECT_EQ(page.MeasureNote(), "No live pictures from the cameras: nothing was measured.");
    EXPECT_EQ(page.Edit(1, kColScale)->text(), "1.000");
}
