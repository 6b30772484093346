/*
 * Drives the Teach sheet through its widgets and checks the result in three places: the item files
 * in the product folder, the settings in memory, and a log in which fake views record what they
 * were told. A test prepares files and the image first, because Open loads the settings and hands
 * the image to the views at that moment. It then clicks or types, and usually clears the log in
 * between so that the entries made by opening don't count. The taught pattern is shown through the
 * event loop, so tests that look at it have to wait for it. The sheets here get no measurer.
 */
#include "TchSheet.h"
#include "HeadPattern.h"
#include "TchItemPage.h"
#include "TchPageOther.h"
#include "TeachFixture.h"

#include "ProfileFile.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Runs the event loop in slices of up to 10 ms until the condition holds or 5 seconds have passed.
// The condition is asked once more for the result, so one that turns true in the last slice still
// counts. It is called many times and must therefore have no side effects.
template <typename F> bool ProcessEventsUntil(F condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class TchSheet : public TeachTest {
protected:
    // The sheet over settings loaded from the folder as it is now; views log into m_log.
    CTchSheet& Open(QRect patternRect = QRect(10, 10, 50, 40)) {
        // Reloads on each Open, so a test that opens twice sees what the files hold now and not
        // what an earlier sheet left in memory.
        m_settings.LoadAll();
        // The image and the rectangle are passed here, so m_lImage has to be set before Open. A
        // later change would not be handed to these views.
        m_sheet = std::make_unique<CTchSheet>(
            &m_settings, std::make_unique<CFakeTeachViews>(&m_log, m_lImage, patternRect), nullptr);
        m_sheet->show();
        return *m_sheet;
    }
    void TearDown() override {
        // The sheet goes first, while the settings and the log that it works on still exist.
        m_sheet.reset();
        TeachTest::TearDown();
    }
    // Unchecked cast, right for pages 0 to 2. Page 3 has its own accessor below.
    CTchItemPage& ItemPage(int index) {
        return *static_cast<CTchItemPage*>(m_sheet->GetPage(index));
    }
    CTchPageOther& OtherPage() { return *static_cast<CTchPageOther*>(m_sheet->GetPage(3)); }
    // Returns "missing" when the file, section or key is not there, which keeps an absent entry
    // apart from one stored as empty or 0.
    std::string Stored(const char* file, const char* section, const char* key) {
        return ReadProfileString(Product(file), section, key, "missing");
    }
    // Compares whole entries: "circles:1" is not found by asking for "circles".
    bool Logged(const std::string& word) const {
        return std::find(m_log.begin(), m_log.end(), word) != m_log.end();
    }
    // Item files in the product folder (the sheet writes nothing else there).
    int ItemFileCount() const {
        int count = 0;
        for (const char* name : {"HdMs.ini", "WlyHd.ini", "WlyRr.ini", "HdPat.mod"})
            count += fs::exists(Product(name)) ? 1 : 0;
        return count;
    }

    CProductSettings m_settings;
    std::vector<std::string> m_log;
    // Declared last, so it is destroyed before the settings and the log whose addresses it was
    // given.
    std::unique_ptr<CTchSheet> m_sheet;
};

} // namespace

TEST_F(TchSheet, HasTheFourPagesAndStartsOnTheFirst) {
    CTchSheet& sheet = Open();
    EXPECT_EQ(sheet.windowTitle(), "Teach");
    // The order matters beyond this test: the other tests reach a page by its index, 0 to 2 for
    // the cameras and 3 for the rest.
    const char* titles[] = {"Head (top) CCD1", "Thread (head) CCD2", "Thread (tail) CCD3",
                            "Other Settings"};
    ASSERT_EQ(sheet.GetPageCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet.GetPage(i)->Title(), titles[i]);
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetPage(0));
    for (QPushButton* b : {sheet.OkButton(), sheet.CancelButton(), sheet.ApplyButton()})
        EXPECT_TRUE(b->isEnabled() && b->isVisible());
    EXPECT_EQ(sheet.OkButton()->text(), "OK");
    EXPECT_EQ(sheet.CancelButton()->text(), "Cancel");
    EXPECT_EQ(sheet.ApplyButton()->text(), "Apply");
}

// Columns of every item row as the pages show them: m = Min, M = Max, o = Correction,
// s = Measured, a = Actual size, p = Pixel size; a "-" prefix marks a disabled row.
TEST_F(TchSheet, ItemRowsShowTheirColumns) {
    Open();
    // Outer index is the page, inner index the row, the same numbers the other tests pass to Edit
    // and CheckBox. Row 5 of page 0, "Recess centring", reads "Ms": it has a maximum and a
    // measured value but no minimum.
    const std::vector<std::vector<std::pair<const char*, const char*>>> pages = {
        {{"Head diameter", "mMosap"},
         {"Plating", "mMs"},
         {"Out of round", "mMs"},
         {"Surface check 1", "s"},
         {"Surface check 2", "-s"},
         {"Recess centring", "Ms"},
         {"Broken pin", "s"},
         {"Plugged recess", "s"}},
        {{"Head height", "mMosap"}, {"Head width", "mMosap"}},
        {{"Length under head", "mMosap"},
         {"Total length", "mMosap"},
         {"Thread diameter", "mMosap"},
         {"Thread quality", "ms"},
         {"Tail shape", "mMs"}},
    };
    // Upper and lower case are different letters here, 'm' for the minimum and 'M' for the
    // maximum. The "-" of a disabled row is not in this table, so it does not disturb the search
    // for letters.
    const std::pair<char, TchColumn> columns[] = {{'m', kColMin},    {'M', kColMax},
                                                  {'o', kColOffset}, {'s', kColScore},
                                                  {'a', kColActual}, {'p', kColScale}};
    for (int p = 0; p < 3; ++p) {
        CTchItemPage& page = ItemPage(p);
        // An assertion that stops the test, because the loop below uses the row number as an index
        // into the table.
        ASSERT_EQ(page.RowCount(), int(pages[p].size()));
        for (int r = 0; r < page.RowCount(); ++r) {
            const std::string shape = pages[p][r].second;
            const bool disabled = shape[0] == '-';
            EXPECT_EQ(page.CheckBox(r)->text(), pages[p][r].first);
            EXPECT_EQ(page.CheckBox(r)->isEnabled(), !disabled) << pages[p][r].first;
            for (const auto& [letter, column] : columns) {
                QLineEdit* edit = page.Edit(r, column);
                // Checked in both directions: a listed column must have a field, and one that is
                // not listed must give null. A row "s" therefore fails if it gains a minimum.
                EXPECT_EQ(edit != nullptr, shape.find(letter) != std::string::npos)
                    << pages[p][r].first << " " << letter;
                if (edit) {
                    EXPECT_EQ(edit->isEnabled(), !disabled);
                }
            }
        }
    }
    // The disabled rows beside CCD1's items, and page 2's unlabelled row.
    const auto spare = ItemPage(0).findChildren<QCheckBox*>("spare");
    ASSERT_EQ(spare.size(), 17);
    EXPECT_EQ(spare[0]->text(), "Inner diameter");
    EXPECT_EQ(spare[16]->text(), "Turned marking");
    EXPECT_TRUE(
        std::none_of(spare.begin(), spare.end(), [](QCheckBox* c) { return c->isEnabled(); }));
    EXPECT_EQ(ItemPage(2).findChildren<QLineEdit*>("spare").size(), 6);
}

TEST_F(TchSheet, PagesOpenWithTheStoredValues) {
    // Covers the ways a value can arrive: flags in upper and lower case, a number with too many
    // decimals, text that is no number, and keys that are absent.
    WriteFileText(Product("HdMs.ini"), "[HeadD]\nIsCheck=TRUE\nMinValue=1.23456\nScaleValue=abc\n"
                                       "[ZenTongX]\nIsCheck=true\nMaxValue=2\n"
                                       "[ZenTongXnD]\nIsCheck=false\n");
    Open();
    CTchItemPage& head = ItemPage(0);
    EXPECT_TRUE(head.CheckBox(0)->isChecked());
    // 1.23456 is rounded to 1.235 for display.
    EXPECT_EQ(head.Edit(0, kColMin)->text(), "1.235");
    EXPECT_EQ(head.Edit(0, kColMax)->text(), "3.000");
    // Unreadable text gives 0.000, not the default 1.000. The default is for a key that is absent,
    // as with the maximum of 3.000 above.
    EXPECT_EQ(head.Edit(0, kColScale)->text(), "0.000");
    EXPECT_TRUE(head.Edit(0, kColScore)->text().isEmpty());
    EXPECT_TRUE(head.CheckBox(5)->isChecked());  // Recess centring
    EXPECT_FALSE(head.CheckBox(6)->isChecked()); // Broken pin keeps its own flag
    // Each page ran its check-box handler once: CCD1's circles shown, nothing edited on
    // CCD2 and CCD3.
    EXPECT_TRUE(Logged("circles:1"));
    EXPECT_TRUE(Logged("edit1:0"));
    EXPECT_TRUE(Logged("edit2:0"));
}

TEST_F(TchSheet, CheckBoxesShowAndHideTheRegionsWithoutChangingTheItems) {
    WriteFileText(Product("HdMs.ini"), "[DianD]\nIsCheck=true\n");
    Open();
    // Opening has already logged an entry for each camera page; what is compared below should come
    // from the clicks alone.
    m_log.clear();
    ItemPage(0).CheckBox(1)->click(); // the only checked item off
    ItemPage(1).CheckBox(1)->click();
    ItemPage(2).CheckBox(4)->click();
    OtherPage().RegionCheck()->click();
    OtherPage().RegionCheck()->click();
    // The whole log is compared, so the order of the calls is checked and an extra call would fail
    // the test as well.
    EXPECT_EQ(m_log, (std::vector<std::string>{"circles:0", "edit1:1", "edit2:1", "region:1",
                                               "region:0"}));
    // DianD was unticked and HeadWidth ticked on the page, yet the settings still hold the old
    // flags: a tick reaches them when its page is applied.
    EXPECT_TRUE(m_settings.Item(ItemId::DianD).IsCheck);
    EXPECT_FALSE(m_settings.Item(ItemId::HeadWidth).IsCheck);
    // The one file is HdMs.ini, written by the test itself.
    EXPECT_EQ(ItemFileCount(), 1);
}

// Page 0 was edited, but "Apply" on page 1 takes over and saves only page 1.
TEST_F(TchSheet, ApplyTakesOverOnlyTheShowingPage) {
    CTchSheet& sheet = Open();
    ItemPage(0).Edit(0, kColMin)->setText("9.5");
    ItemPage(0).CheckBox(0)->click();
    // Leaves page 0 with its typed text and its tick still waiting. Changing pages doesn't save
    // them.
    sheet.SetActivePage(1);
    ItemPage(1).Edit(0, kColMin)->setText("4.25");
    ItemPage(1).CheckBox(0)->click();
    // The ticks above have told the views to show things. Clearing afterwards leaves the entries
    // made by Apply.
    m_log.clear();
    sheet.ApplyButton()->click();

    EXPECT_EQ(Stored("WlyHd.ini", "HeadHeight", "MinValue"), "4.250");
    EXPECT_EQ(Stored("WlyHd.ini", "HeadHeight", "IsCheck"), "true");
    EXPECT_EQ(m_settings.Item(ItemId::HeadHeight).MinValue, 4.25);
    EXPECT_FALSE(fs::exists(Product("HdMs.ini")));
    // 1.0 is the default, so the 9.5 typed on page 0 has reached neither the file nor the settings
    // in memory.
    EXPECT_EQ(m_settings.Item(ItemId::HeadD).MinValue, 1.0);
    EXPECT_FALSE(m_settings.Item(ItemId::HeadD).IsCheck);
    // The edited rectangle becomes the stored one before the region file is written.
    EXPECT_EQ(m_log, (std::vector<std::string>{"take1", "roi1"}));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.m_bOkPressed || sheet.m_bCancelPressed);
}

// The limits saved are judged with at once: the sheet says they are in force, not that they
// wait for the next start.
TEST_F(TchSheet, OkSavesTheShowingPageClosesAndSaysTheChangeIsInForce) {
    CTchSheet& sheet = Open();
    ItemPage(0).Edit(0, kColMin)->setText("2.5");
    ItemPage(0).Edit(5, kColMax)->setText("0.75");
    ItemPage(0).CheckBox(6)->click();
    m_log.clear();
    // Set up before the click, so that it is already watching when the message box appears.
    CMessageBoxWatch box;
    sheet.OkButton()->click();

    EXPECT_EQ(box.Text(), "The changed settings are in force.");
    EXPECT_EQ(box.Count(), 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(Stored("HdMs.ini", "HeadD", "MinValue"), "2.500");
    EXPECT_EQ(Stored("HdMs.ini", "ZenTongX", "MaxValue"), "0.750");
    EXPECT_EQ(Stored("HdMs.ini", "ZenTongXnD", "IsCheck"), "true");
    // Page 0 writes its shapes in a single step. It has no edited rectangle to take over first,
    // unlike CCD2's page with "take1" and "roi1".
    EXPECT_EQ(m_log, std::vector<std::string>{"shapes"});
    EXPECT_FALSE(fs::exists(Product("WlyHd.ini")));
}

// A file that cannot be written (here a folder in its place, which stops root as well) is
// named on screen; the sheet stays open with the typed values and tells of no next start.
TEST_F(TchSheet, AFailedSaveNamesTheFileAndKeepsTheSheetOpen) {
    struct Case {
        int page;
        const char* file;
        bool ok; // "OK", else "Apply"
    };
    // One case per item file, with both buttons among them, so a failed save is tried through OK
    // as well as Apply.
    const Case cases[] = {{0, "HdMs.ini", true}, {1, "WlyHd.ini", false}, {2, "WlyRr.ini", true}};
    for (const Case& c : cases) {
        // Removes the folder that the previous case put in the file's place, so one file at a time
        // is blocked.
        fs::remove_all(m_app / "Prod");
        fs::create_directories(Product(c.file));
        CTchSheet& sheet = Open();
        sheet.SetActivePage(c.page);
        ItemPage(c.page).Edit(0, kColMin)->setText("3.5");
        CMessageBoxWatch box;
        (c.ok ? sheet.OkButton() : sheet.ApplyButton())->click();
        // Lets the event loop run until the box has appeared, since it need not be there when
        // click returns. The assertion stops the test if it does not come, as the checks of its
        // text would then mean nothing.
        ASSERT_TRUE(ProcessEventsUntil([&] { return box.Count() > 0; })) << c.file;
        EXPECT_EQ(box.Count(), 1) << c.file;
        EXPECT_TRUE(box.Text().startsWith("Not saved, could not write:"))
            << box.Text().toStdString();
        EXPECT_TRUE(box.Text().contains(c.file)) << box.Text().toStdString();
        EXPECT_TRUE(sheet.isVisible()) << c.file;
        // Stays false even where OK was pressed: the flag goes with a sheet that closes, and this
        // one does not.
        EXPECT_FALSE(sheet.m_bOkPressed);
        EXPECT_EQ(ItemPage(c.page).Edit(0, kColMin)->text(), "3.5");
        // A single failure, for the showing page. The other pages were not tried.
        EXPECT_EQ(sheet.SaveFailures().size(), 1) << c.file;
    }
}

// OK on a later page still saves it: the sheet closes only after every page has run.
TEST_F(TchSheet, OkOnTheLastItemPageSavesIt) {
    CTchSheet& sheet = Open();
    sheet.SetActivePage(2);
    // Row 3 of this page is "Thread quality", which the file keeps under the section YaPinZhi.
    ItemPage(2).Edit(3, kColMin)->setText("8");
    CMessageBoxWatch box;
    sheet.OkButton()->click();
    EXPECT_EQ(Stored("WlyRr.ini", "YaPinZhi", "MinValue"), "8.000");
    EXPECT_EQ(box.Count(), 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(TchSheet, CancelEscapeAndTheCloseBoxSaveNothing) {
    const std::pair<const char*, std::function<void(CTchSheet&)>> ways[] = {
        {"Cancel", [](CTchSheet& s) { s.CancelButton()->click(); }},
        {"Escape",
         [](CTchSheet& s) {
             // Sent straight to the sheet, so the result does not depend on which widget has the
             // focus or on the window being active.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&s, &press);
         }},
        {"close box", [](CTchSheet& s) { s.close(); }},
    };
    for (const auto& [name, way] : ways) {
        CTchSheet& sheet = Open();
        ItemPage(0).Edit(0, kColMin)->setText("7");
        sheet.SetActivePage(0);
        CMessageBoxWatch box;
        way(sheet);
        EXPECT_FALSE(sheet.isVisible()) << name;
        EXPECT_EQ(box.Count(), 0) << name;
        EXPECT_EQ(ItemFileCount(), 0) << name;
        // Checks memory as well as the files. Each round reloads an empty folder, so 1.0 is the
        // default and the typed 7 has gone nowhere.
        EXPECT_EQ(m_settings.Item(ItemId::HeadD).MinValue, 1.0) << name;
    }
}

// However the sheet closes, the rectangle of CCD2 or CCD3 that was being edited leaves its
// view; a page that showed none ends nothing.
TEST_F(TchSheet, ClosingEndsTheRectangleEditOnTheViews) {
    const std::pair<const char*, std::function<void(CTchSheet&)>> ways[] = {
        {"OK", [](CTchSheet& s) { s.OkButton()->click(); }},
        {"Cancel", [](CTchSheet& s) { s.CancelButton()->click(); }},
        {"close box", [](CTchSheet& s) { s.close(); }},
    };
    for (const auto& [name, way] : ways) {
        CTchSheet& sheet = Open();
        // The sheet is still on page 0 here. The rectangle has to go even though its page is not
        // the one showing when the sheet closes.
        ItemPage(1).CheckBox(0)->click(); // CCD2's rectangle shows with its handles
        CMessageBoxWatch box;
        // Must come after the click and before closing. Opening the sheet logs "edit1:0" and
        // "edit2:0" too, and with those left in the log the counts would be 2 and 1 instead of 1
        // and 0.
        m_log.clear();
        way(sheet);
        EXPECT_FALSE(sheet.isVisible()) << name;
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "edit1:0"), 1) << name;
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "edit2:0"), 0) << name;
    }
}

// Nothing is validated: text is stored as the number it starts with, or 0.
TEST_F(TchSheet, NumbersAreStoredAsWrittenWithThreeDecimals) {
    // Text, the minimum stored, the pixel size stored (six significant digits).
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"abc", "0.000", "0.000"},    {"1.23456", "1.235", "1.23456"},
        {"-2.5", "-2.500", "-2.500"}, {" 12x", "12.000", "12.000"},
        {"1e999", "0.000", "0.000"},  {"nan", "0.000", "0.000"},
        {"", "0.000", "0.000"},       {"1e6", "1000000.000", "1000000.000"},
    };
    CTchSheet& sheet = Open();
    // The same sheet is applied again and again. Each round overwrites both fields and their two
    // keys, so no value of an earlier round is read.
    for (const auto& [text, stored, scale] : cases) {
        ItemPage(0).Edit(0, kColMin)->setText(text);
        ItemPage(0).Edit(0, kColScale)->setText(text);
        sheet.ApplyButton()->click();
        EXPECT_EQ(Stored("HdMs.ini", "HeadD", "MinValue"), stored) << text;
        EXPECT_EQ(Stored("HdMs.ini", "HeadD", "ScaleValue"), scale) << text;
    }
    // A minimum above the maximum is kept.
    ItemPage(0).Edit(1, kColMin)->setText("5");
    ItemPage(0).Edit(1, kColMax)->setText("2");
    sheet.ApplyButton()->click();
    EXPECT_EQ(Stored("HdMs.ini", "DianD", "MinValue"), "5.000");
    EXPECT_EQ(Stored("HdMs.ini", "DianD", "MaxValue"), "2.000");
}

TEST_F(TchSheet, GarbageInTheItemFilesOpensAsDefaultsOrZero) {
    // Mixes broken values with absent keys: HeadXiaLen has text, an overflow and "inf", while
    // TotalLen has a flag that is neither true nor false and no maximum.
    WriteFileText(Product("WlyRr.ini"),
                  "[HeadXiaLen]\nMinValue=junk\nMaxValue=1e999\nOffsetValue=-4\nScaleValue=inf\n"
                  "[TotalLen]\nIsCheck=maybe\nMinValue=nan\n");
    Open();
    CTchItemPage& tail = ItemPage(2);
    EXPECT_EQ(tail.Edit(0, kColMin)->text(), "0.000");
    EXPECT_EQ(tail.Edit(0, kColMax)->text(), "0.000");
    // One bad value doesn't spoil its neighbours: the valid -4 between the broken ones is kept.
    EXPECT_EQ(tail.Edit(0, kColOffset)->text(), "-4.000");
    EXPECT_EQ(tail.Edit(0, kColScale)->text(), "0.000");
    EXPECT_FALSE(tail.CheckBox(1)->isChecked());
    EXPECT_EQ(tail.Edit(1, kColMin)->text(), "0.000");
    // The key is absent, so the default of 3.000 appears, while the "nan" beside it became 0.000.
    EXPECT_EQ(tail.Edit(1, kColMax)->text(), "3.000");
}

TEST_F(TchSheet, ButtonsWithoutBehaviourChangeNothing) {
    WriteFileText(Product("HdMs.ini"), "[HeadD]\nIsCheck=true\nMinValue=1.5\n");
    // The text is kept as it was, so even a rewrite with the same values in another format, 1.500
    // for 1.5, would be noticed.
    const std::string before = ReadFileText(Product("HdMs.ini"));
    CTchSheet& sheet = Open();
    // Cleared before the pages are changed, so the empty log further down also shows that moving
    // between pages tells the views nothing.
    m_log.clear();
    int clicked = 0;
    for (int p = 0; p < 4; ++p) {
        sheet.SetActivePage(p);
        for (QToolButton* arrow : sheet.GetPage(p)->findChildren<QToolButton*>()) {
            arrow->click();
            ++clicked;
        }
        for (QPushButton* button : sheet.GetPage(p)->findChildren<QPushButton*>()) {
            // Stops at a button with any other label, so a new button on a page has to be
            // considered here before it is clicked blindly.
            ASSERT_TRUE(button->text() == "Calibrate" || button->text() == "Test" ||
                        button->text() == "Search test")
                << button->text().toStdString();
            button->click();
            ++clicked;
        }
    }
    // A lower bound, so the test can't pass by finding no buttons to click.
    EXPECT_GT(clicked, 40);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(ReadFileText(Product("HdMs.ini")), before);
    EXPECT_EQ(ItemPage(0).Edit(0, kColMin)->text(), "1.500");
    EXPECT_EQ(ItemFileCount(), 1);
}

TEST_F(TchSheet, OtherPageShowsHeadShapeAndBrightnessAndNoPatternScore) {
    // File text, the shape expected, and whether the head counts as dark. A shape of -1 in the
    // middle column means that no button is chosen.
    const std::tuple<const char*, int, bool> cases[] = {
        {"HeadShape=2\nIsHeadBlack=TRUE\n", 2, true},
        {"HeadShape=7\n", -1, false},
        {"HeadShape=-1\nIsHeadBlack=yes\n", -1, false},
        {"", 0, false},
    };
    for (const auto& [content, shape, dark] : cases) {
        WriteFileText(Product("HdMs.ini"), std::string("[HeadBase]\n") + content);
        Open();
        CTchPageOther& page = OtherPage();
        // With -1 the comparison is false for all four buttons, so the out-of-range shapes 7 and
        // -1 must leave each of them off. An absent key gives shape 0.
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(page.ShapeButton(n)->isChecked(), n == shape) << content << n;
        EXPECT_EQ(page.DarkButton()->isChecked(), dark) << content;
        EXPECT_EQ(page.BrightButton()->isChecked(), !dark) << content;
        // The showing happens in the event loop after Open has returned, so the fields below can't
        // be read before this.
        ASSERT_TRUE(ProcessEventsUntil([&page] { return page.m_bPatternShown; }));
        // -1.00 stands in the score field while there is no pattern. The frame then has its full
        // size and holds no picture.
        EXPECT_EQ(page.ScoreEdit()->text(), "-1.00");
        EXPECT_EQ(page.PatternFrame()->geometry(),
                  QRect(0, 0, CTchPageOther::kFrameWidth, CTchPageOther::kFrameHeight));
        EXPECT_TRUE(page.PatternFrame()->pixmap().isNull());
    }
}

// Apply of the pattern page teaches "R0"'s box of the CCD1 image, saves "HdPat.mod", loads
// it, and fits the frame: 1000 x 800 in 300 x 250 is shown at 250 x 200 with zoom -3.
TEST_F(TchSheet, ApplyOnThePatternPageTeachesSavesAndShowsThePattern) {
    // Large enough for the whole box: it ends at 100 + 1000 = 1100 of 1200 across and at 150 + 800
    // = 950 of 1000 down.
    m_lImage = NewTexturedImage(1200, 1000);
    CTchSheet& sheet = Open(QRect(100, 150, 1000, 800));
    CTchPageOther& page = OtherPage();
    // Lets the first showing, the one without a pattern, finish before anything is typed or
    // applied.
    ASSERT_TRUE(ProcessEventsUntil([&page] { return page.m_bPatternShown; }));
    sheet.SetActivePage(3);
    page.ScoreEdit()->setText("55");
    sheet.ApplyButton()->click();

    ASSERT_TRUE(fs::exists(Product("HdPat.mod")));
    ASSERT_FALSE(m_settings.m_headPattern.IsEmpty());
    // Asks the model itself, so the score and size are those that were taught and not just what
    // the page displays.
    const PatternQuery query = QueryPattern(m_settings.m_headPattern);
    EXPECT_EQ(query.score, 55);
    EXPECT_EQ(query.width, 1000);
    EXPECT_EQ(query.height, 800);
    // The text typed was "55". The change to "55.00" shows that the page has filled the field
    // again after teaching.
    ASSERT_TRUE(ProcessEventsUntil([&page] { return page.ScoreEdit()->text() == "55.00"; }));
    EXPECT_EQ(page.m_nZoom, -3);
    // A third of the size would be 333 wide and too much for 300, so a quarter is used: 250 x 200.
    // The rest is split evenly: (300 - 250) / 2 = 25 and (250 - 200) / 2 = 25.
    EXPECT_EQ(page.PatternFrame()->geometry(), QRect(25, 25, 250, 200));
    EXPECT_FALSE(page.PatternFrame()->pixmap().isNull());
    EXPECT_TRUE(sheet.isVisible());

    // A second teach from a smaller box replaces the model and moves the frame again.
    m_sheet.reset();
    Open(QRect(0, 0, 120, 90));
    m_sheet->SetActivePage(3);
    // Text that is no number is taught as a score of 0, which the page then shows as "0.00".
    OtherPage().ScoreEdit()->setText("abc");
    m_sheet->ApplyButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return OtherPage().ScoreEdit()->text() == "0.00"; }));
    // The box fits as it is, so it is shown at full size with zoom 1 and centred: (300 - 120) / 2
    // = 90 and (250 - 90) / 2 = 80.
    EXPECT_EQ(OtherPage().PatternFrame()->geometry(), QRect(90, 80, 120, 90));
    EXPECT_EQ(OtherPage().m_nZoom, 1);
}

TEST_F(TchSheet, PatternPageTeachesNothingWhenAnotherPageShows) {
    // The image and the box are both usable, so the missing model is explained by the page not
    // showing.
    m_lImage = NewTexturedImage(300, 300);
    CTchSheet& sheet = Open(QRect(10, 10, 50, 50));
    sheet.SetActivePage(0);
    sheet.ApplyButton()->click();
    EXPECT_FALSE(fs::exists(Product("HdPat.mod")));
    EXPECT_TRUE(m_settings.m_headPattern.IsEmpty());
}

// Without a CCD1 image (or with "R0" off the image) no model is taught and nothing is written.
TEST_F(TchSheet, PatternPageWithoutAnImageWritesNoModel) {
    m_lImage = NewTexturedImage(100, 100);
    // A box that runs over the right and lower edges, one that starts left of the image, and none
    // at all. The first two overlap the image in part, which is not enough to teach from.
    const QRect boxes[] = {QRect(50, 50, 100, 100), QRect(-10, 0, 20, 20), QRect()};
    for (const QRect& box : boxes) {
        Open(box);
        m_sheet->SetActivePage(3);
        m_sheet->ApplyButton()->click();
        EXPECT_FALSE(fs::exists(Product("HdPat.mod")));
        EXPECT_TRUE(m_settings.m_headPattern.IsEmpty());
    }
}

// Every page fits the station's 1024 x 768 screen without scrolling, with a taught pattern
// shown; the grabs of the pages go to TORVANE_SCREENSHOT_DIR, when that names a folder, for a
// look.
TEST_F(TchSheet, EveryPageFitsA1024By768Screen) {
    // Two checked items on CCD1's page, so that it is measured with its items in use.
    WriteFileText(Product("HdMs.ini"), "[HeadD]\nIsCheck=true\n[ZenTongX]\nIsCheck=true\n");
    m_lImage = NewTexturedImage(640, 480);
    CTchSheet& sheet = Open(QRect(200, 150, 240, 180));
    sheet.SetActivePage(3);
    sheet.ApplyButton()->click();
    ASSERT_TRUE(fs::exists(Product("HdPat.mod")));
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The comparisons below depend on this screen size. On any other screen the test stops here
    // instead of giving a result that says nothing about the station.
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    const char* shots = getenv("TORVANE_SCREENSHOT_DIR");
    for (int p = 0; p < 4; ++p) {
        sheet.SetActivePage(p);
        // Lets the layout of the new page settle, since the window size and the scroll bars are
        // read next.
        QApplication::processEvents();
        // The size with the window's frame and title bar, which take up room on the screen too.
        const QSize size = sheet.frameGeometry().size();
        EXPECT_LE(size.width(), screen.width()) << p;
        EXPECT_LE(size.height(), screen.height()) << p;
        // A QScrollArea puts its widget inside a viewport, so the area is two parents up from the
        // page. If the page is ever nested differently the cast gives null and the assertion below
        // stops the test.
        auto* scroll = qobject_cast<QScrollArea*>(sheet.GetPage(p)->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << p;
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << p;
        // Null when the variable is not set, and then no pictures are written. A picture that
        // can't be saved doesn't fail the test, as the result of save is not looked at.
        if (shots)
            sheet.grab().save(QString("%1/teach-page%2.png").arg(shots).arg(p));
    }
}
