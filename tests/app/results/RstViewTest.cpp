#include "RstView.h"
#include "ProductSettings.h"

#include "GridMetrics.h"
#include "ResultColours.h"
#include "InspectReasons.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Never destroyed: Qt's own globals may go first at exit.
QApplication& App() {
    // Static because QApplication goes on using argc and argv after its constructor returns.
    static int argc = 1;
    static char name[] = "app_results_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The results pane of the main frame on a 1024 x 768 screen: right of the 652-pixel camera
// column and its 1-pixel border, 485 pixels high.
const QSize kPaneSize(1024 - 652 - 1, 485);

// The application comes first, since no widget can exist without it, and the pane has its size
// before the grids are built. The grids' width follows from the screen width of 1024, not from the
// pane's 371 pixels. The caller owns the view.
std::unique_ptr<CRstView> BuildView(const CProductSettings& settings) {
    App();
    auto view = std::make_unique<CRstView>(settings, 1024);
    view->resize(kPaneSize);
    view->OnInitialUpdate();
    return view;
}

// A cell without an item gives an invalid colour, so a comparison with an expected colour fails
// instead of crashing.
QColor Background(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->background().color() : QColor();
}

// A missing item and an item with no text both read as an empty string, so a check for empty text
// does not show that the item exists.
QString Text(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Product settings own their head pattern and are not copied: the caller's are filled.
void CheckAll(CProductSettings& settings) {
    for (const ItemDescription& d : ItemTable())
        settings.Item(d.id).IsCheck = true;
}

TEST(RstViewTest, StatisticsGridSizesFontsTextsAndColours) {
    const CProductSettings settings;
    auto view = BuildView(settings);
    QTableWidget* grid = view->StatGrid();
    ASSERT_EQ(view->logicalDpiY(), 96);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 342, 158));
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_EQ(grid->columnCount(), 7);
    // 379 and 618 twips, 495 and 751 twips at 15 twips per pixel.
    EXPECT_EQ(grid->rowHeight(0), 25);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(grid->rowHeight(r), 41);
    // 14 %, 18 % and 12.5 % of 342 pixels, less the width correction.
    EXPECT_EQ(grid->columnWidth(0), 46);
    EXPECT_EQ(grid->columnWidth(1), 60);
    EXPECT_EQ(grid->columnWidth(5), 60);
    for (int c : {2, 3, 4, 6})
        EXPECT_EQ(grid->columnWidth(c), 41);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 7; ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            ASSERT_TRUE(item);
            // The fitted 6.84 / 5.7 points (9 / 8 pixels) are below the legible floor.
            EXPECT_EQ(item->font().pixelSize(), kMinCellTextPx);
            EXPECT_EQ(item->font().bold(), r == 0);
            EXPECT_EQ(item->textAlignment(), int(Qt::AlignCenter));
        }
    }
    const QStringList header{"Item", "Time", "Total", "OK", "NG", "Yield", "T/O"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(Text(grid, 0, c), header[c]);
        EXPECT_EQ(Background(grid, 0, c), QColor(0xDE, 0xE0, 0xDD));
        // The CCD2 row is green across, its label cell included.
        EXPECT_EQ(Background(grid, 2, c), QColor(0x00, 0xFF, 0x00)) << c;
    }
    EXPECT_EQ(Text(grid, 1, 0), "CCD1");
    EXPECT_EQ(Text(grid, 3, 0), "CCD3");
    EXPECT_EQ(Background(grid, 1, 0), QColor(0x9D, 0xDA, 0xDB));
    EXPECT_EQ(Background(grid, 3, 0), QColor(0xAA, 0xCC, 0xBA));
    EXPECT_EQ(Text(grid, 1, 1), QString());
}

// The checked items, the row count they should lead to, and the labels expected under CCD1, which
// show that the rows are the right ones and not just the right number.
struct RowsCase {
    const char* name;
    std::vector<ItemId> checked;
    int rows;
    QStringList ccd1;
};
class ResultRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ResultRowsTest, RowsFollowTheCheckedItems) {
    CProductSettings settings;
    for (ItemId id : GetParam().checked)
        settings.Item(id).IsCheck = true;
    auto view = BuildView(settings);
    QTableWidget* grid = view->ResultGrid();
    EXPECT_EQ(grid->geometry(), QRect(0, 163, 342, 324));
    ASSERT_EQ(grid->rowCount(), GetParam().rows);
    EXPECT_EQ(grid->columnCount(), 7);
    QStringList ccd1;
    // Item rows of the first camera start at 3, after the header and two title rows, and end where
    // column 1 names CCD2. With nothing checked row 3 is already that title, so the list stays
    // empty.
    for (int r = 3; r < grid->rowCount() && Text(grid, r, 1) != "CCD2"; ++r)
        ccd1 << Text(grid, r, 0);
    EXPECT_EQ(ccd1, GetParam().ccd1);
}

// Takes the ids from the item table itself, the dormant one included, so the case for all items
// follows the table.
std::vector<ItemId> AllIds() {
    std::vector<ItemId> ids;
    for (const ItemDescription& d : ItemTable())
        ids.push_back(d.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ResultRowsTest,
    ::testing::Values(RowsCase{"None", {}, 7, {}},
                      RowsCase{"All",
                               AllIds(),
                               21,
                               {"Head diameter", "Plating", "Out of round", "Surface check 1",
                                "Recess centring", "Broken pin", "Plugged recess"}},
                      RowsCase{"OnlyDormantSurfaceCheck", {ItemId::BiaoM2}, 7, {}},
                      RowsCase{"OneOnEachCamera",
                               {ItemId::ZenYuanD, ItemId::HeadWidth, ItemId::WeiBuXinZhang},
                               10,
                               {"Out of round"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RstViewTest, TitleRowsMergeAndItemRowsAlternate) {
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    QTableWidget* grid = view->ResultGrid();
    ASSERT_EQ(grid->rowCount(), 21);
    const QStringList header{"Item", "Min", "Last part", "Max", "Lo", "Hi", "Err"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(Text(grid, 0, c), header[c]);

    struct Group {
        int t;
        const char* camera;
        const char* part;
        int items;
    };
    for (const Group& g : {Group{1, "CCD1", "Head (top)", 7}, Group{10, "CCD2", "Thread (head)", 2},
                           Group{14, "CCD3", "Thread (tail)", 5}}) {
        SCOPED_TRACE(g.camera);
        // Column 0 stays a cell of its own; columns 1 to 6 show as one cell.
        for (int row : {g.t, g.t + 1}) {
            EXPECT_EQ(grid->columnSpan(row, 0), 1);
            EXPECT_EQ(grid->columnSpan(row, 1), 6);
            EXPECT_EQ(Text(grid, row, 0), QString());
        }
        EXPECT_EQ(Text(grid, g.t, 1), g.camera);
        EXPECT_EQ(Text(grid, g.t + 1, 1), g.part);
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(Background(grid, g.t, c), QColor(0xE6, 0xD8, 0xD8));
            EXPECT_EQ(Background(grid, g.t + 1, c), QColor(0x78, 0xE6, 0x78));
        }
        for (int i = 0; i < g.items; ++i) {
            const int row = g.t + 2 + i;
            EXPECT_EQ(grid->columnSpan(row, 1), 1);
            EXPECT_EQ(Background(grid, row, 0),
                      i % 2 == 0 ? QColor(0xE6, 0xF0, 0xE6) : QColor(0xA0, 0xE6, 0xA0))
                << row;
            EXPECT_EQ(Text(grid, row, 1), QString());
        }
    }
    // The header row is not merged although its texts differ only in part.
    EXPECT_EQ(grid->columnSpan(0, 1), 1);
}

TEST(RstViewTest, BuiltOnceFromTheItemsOfTheFirstUpdate) {
    CProductSettings settings;
    auto view = BuildView(settings);
    // Checked after the rows were made, so the second update must leave the 7 rows as they are.
    settings.Item(ItemId::HeadD).IsCheck = true;
    view->OnInitialUpdate();
    EXPECT_EQ(view->ResultGrid()->rowCount(), 7);
}

// The rendered pane: the green CCD2 row and the merged title cells show their colours. Set
// TORVANE_RESULTS_SHOT to a file name to keep the picture.
TEST(RstViewTest, GrabShowsTheColoursOfThePane) {
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    view->show();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QPixmap shot = view->grab();
    // The sizes agree only when one picture pixel is one widget pixel, which the lookups below
    // rely on when they use view coordinates directly.
    EXPECT_EQ(shot.size(), kPaneSize);
    if (const QByteArray path = qgetenv("TORVANE_RESULTS_SHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    const QImage image = shot.toImage();

    // visualRect is relative to the table's viewport, so the point is mapped to the view before it
    // is looked up. Two pixels in from the corner is clear of the grid lines and of the centred
    // text.
    auto pixelInCell = [&](QTableWidget* grid, int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        return image.pixelColor(grid->viewport()->mapTo(view.get(), cell.topLeft() + QPoint(2, 2)));
    };
    // Both ends of the row are sampled, as the label cell has to be as green as the values.
    EXPECT_EQ(pixelInCell(view->StatGrid(), 2, 0), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(pixelInCell(view->StatGrid(), 2, 6), QColor(0x00, 0xFF, 0x00));
    QTableWidget* result = view->ResultGrid();
    // Row 11 is the part title of CCD2, whose camera title is at row 10.
    EXPECT_EQ(pixelInCell(result, 11, 1), QColor(0x78, 0xE6, 0x78));
    // Merged: no grid line between columns 1 and 2 of the title row, but one in an item row.
    auto pixelLeftOfColumn = [&](QTableWidget* grid, int row, int column) {
        // A table draws its vertical line in the last pixel of a column, just before the next one
        // starts. Two pixels down keeps clear of the horizontal line.
        const QPoint at(grid->columnViewportPosition(column) - 1,
                        grid->rowViewportPosition(row) + 2);
        return image.pixelColor(grid->viewport()->mapTo(view.get(), at));
    };
    EXPECT_EQ(pixelLeftOfColumn(result, 11, 2), QColor(0x78, 0xE6, 0x78));
    // Row 12 is the first item row under CCD2 and not merged, so the same spot has to show a line
    // there: neither the title's green nor plain white.
    EXPECT_NE(pixelLeftOfColumn(result, 12, 2), QColor(0x78, 0xE6, 0x78));
    EXPECT_NE(pixelLeftOfColumn(result, 12, 2), QColor(Qt::white));
}

struct ContrastCase {
    QColor background;
    QColor text;
};

TEST(GridColoursTest, TextOnEachCellColourIsBlackOrWhiteWhicheverReads) {
    const ContrastCase cases[] = {
        {QColor(0xDE, 0xE0, 0xDD), Qt::black}, // header
        {QColor(0x00, 0xFF, 0x00), Qt::black}, // CCD2 row, a passed value
        {QColor(0xFF, 0x40, 0x40), Qt::black}, // a failed value
        {QColor(0x20, 0x20, 0x60), Qt::white}, {QColor(Qt::black), Qt::white},
    };
    for (const ContrastCase& c : cases)
        EXPECT_EQ(ReadableTextColor(c.background), c.text) << c.background.name().toStdString();
    // The two ends of the scale: (1 + 0.05) / (0 + 0.05) = 21 for black and white, and 1 for a
    // colour on itself.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
}

// Every cell of both grids, coloured or not, carries its own text colour with at least the
// contrast that readability guidelines ask of body text (4.5), whatever the skin's text colour
// is, and text of at least 12 pixels, also after a part filled the value cells: in the places
// of the other layouts and over the "Results View" pane at 1024 x 768 (below the glance).
class EveryCellTest : public ::testing::TestWithParam<QSize> {};

TEST_P(EveryCellTest, EveryCellCarriesTextThatReads) {
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    if (!GetParam().isEmpty()) {
        view->resize(GetParam());
        view->FitToPane(GetParam());
    }
    // A part with a passed and a failed value (green and red value cells).
    SInspectedPart part;
    part.bCameraInspected[0] = true;
    part.items.push_back({1, "头径尺寸", 0, 4.5, true, true, 4.0, 5.0, EItemVerdict::kPass, ""});
    part.items.push_back({3, "真圆度", 0, 0.9, true, true, 0.0, 0.5, EItemVerdict::kTooLarge, ""});
    view->ShowPart(part);
    int coloured = 0;
    for (QTableWidget* grid : {view->StatGrid(), view->ResultGrid()}) {
        for (int r = 0; r < grid->rowCount(); ++r) {
            int covered = 0; // cells of the row under a merged cell that starts left of them
            for (int c = 0; c < grid->columnCount(); ++c, --covered) {
                const QTableWidgetItem* item = grid->item(r, c);
                ASSERT_TRUE(item) << r << "," << c;
                ASSERT_NE(item->background().style(), Qt::NoBrush) << r << "," << c;
                ASSERT_NE(item->foreground().style(), Qt::NoBrush) << r << "," << c;
                EXPECT_GE(item->font().pixelSize(), kMinCellTextPx) << r << "," << c;
                // The text shows whole in its cell (a header may wrap onto a second line).
                if (covered <= 0)
                    covered = grid->columnSpan(r, c);
                else
                    continue;
                if (!item->text().isEmpty()) {
                    const QRect cell =
                        grid->visualRect(grid->model()->index(r, c)).adjusted(3, 1, -3, -1);
                    const QRect needed =
                        QFontMetrics(item->font())
                            .boundingRect(cell, Qt::AlignCenter | Qt::TextWordWrap, item->text());
                    EXPECT_LE(needed.width(), cell.width())
                        << r << "," << c << " " << item->text().toStdString();
                    EXPECT_LE(needed.height(), cell.height())
                        << r << "," << c << " " << item->text().toStdString();
                }
                ++coloured;
                // Every colour a cell has comes from the table the contrast test checks.
                const std::vector<QColor>& table = ResultBackgrounds();
                EXPECT_NE(std::find(table.begin(), table.end(), item->background().color()),
                          table.end())
                    << grid->objectName().toStdString() << " " << r << "," << c;
                EXPECT_GE(ContrastRatio(item->foreground().color(), item->background().color()),
                          4.5)
                    << grid->objectName().toStdString() << " " << r << "," << c;
            }
        }
    }
    EXPECT_GT(coloured, 40);
}

INSTANTIATE_TEST_SUITE_P(Panes, EveryCellTest, ::testing::Values(QSize(), QSize(342, 746)),
                         [](const auto& info) {
                             return info.param.isEmpty() ? "OtherLayouts" : "ResultsView";
                         });

// An item a region or the pattern kept from being measured names the region to teach in its
// value cell; any other error says "Error".
TEST(RstViewTest, AnErrorOfARegionThatMissedThePartNamesTheRegion) {
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    const struct {
        int itemId;
        const char* reason;
        const char* shown;
    } cases[] = {{1, reason::kHeadEdgeNotCircle, "C0"},
                 {6, reason::kRecessNotFound, "C1"},
                 {7, reason::kNoPattern, "R0"},
                 {3, "minimum above maximum", "Error"},
                 {9, reason::kNoPartInHeadRegion, "CCD2"},
                 {11, reason::kShankNotInRegion, "CCD3"},
                 {8, "", "Error"}};
    SInspectedPart part;
    for (int c = 0; c < 3; ++c)
        part.bCameraInspected[c] = true;
    for (int id = 1; id <= 15; ++id)
        part.items.push_back({id, "", 0, 1.0, false, false, 0, 0, EItemVerdict::kPass, ""});
    for (const auto& c : cases) {
        part.items[c.itemId - 1].eVerdict = EItemVerdict::kError;
        part.items[c.itemId - 1].strReason = c.reason;
    }
    view->ShowPart(part);
    QTableWidget* grid = view->ResultGrid();
    // Every item checked: CCD1's items 1..8 (5 dormant) from row 3, CCD2's 9, 10 from row 12,
    // CCD3's 11..15 from row 16.
    const auto rowOf = [](int id) {
        return id <= 4 ? id + 2 : id <= 8 ? id + 1 : id + 3 + (id > 10) * 2;
    };
    for (const auto& c : cases) {
        const int r = rowOf(c.itemId);
        EXPECT_EQ(Text(grid, r, 2), c.shown) << c.itemId;
        EXPECT_EQ(Background(grid, r, 2), QColor(0xFF, 0x40, 0x40)) << c.itemId;
        EXPECT_EQ(Text(grid, r, 6), "1") << c.itemId; // counted as an error
    }
}

// An item the part carries no value of was not measured in time only when the part timed
// out; otherwise it was not judged (checked after the part was), which is no failure of it.
TEST(RstViewTest, AnItemWithoutAValueSaysTimeOutOnlyWhenThePartTimedOut) {
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    const struct {
        bool present, timedOut;
        const char* shown;
        QColor colour;
    } cases[] = {{true, true, "T/O", colours::kFailValue},
                 {true, false, "\u2013", colours::kCell}};
    for (const auto& c : cases) {
        SInspectedPart part;
        part.bPartPresent = c.present;
        part.bTimedOut = c.timedOut;
        for (int cam = 0; cam < 3; ++cam)
            part.bCameraInspected[cam] = true;
        view->ShowPart(part);
        EXPECT_EQ(Text(view->ResultGrid(), 3, 2), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(Background(view->ResultGrid(), 3, 2), c.colour) << c.shown;
    }
}

// On the station's dark skin (light text) the header rows show dark text on their light grey.
TEST(RstViewTest, HeaderTextIsDarkOnTheSkin) {
    QFile skin(QString(TORVANE_SOURCE_DIR) + "/resources/eSkin.sdt");
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    CProductSettings settings;
    CheckAll(settings);
    auto view = BuildView(settings);
    // Applied after the grids are filled, so the cells' own text colours have to win over the
    // style sheet.
    view->setStyleSheet(QString::fromUtf8(skin.readAll()));
    view->show();
    QApplication::processEvents();
    const QImage image = view->grab().toImage();
    for (QTableWidget* grid : {view->StatGrid(), view->ResultGrid()}) {
        // Inside each header cell (clear of the grid lines) the darkest pixel is its text.
        for (int c = 1; c < grid->columnCount(); ++c) {
            // Drawing leaves no text colour to ask for, so it is read from the picture: two pixels
            // off each side remove the grid lines, which could be darker than the text.
            const QRect cell = grid->visualRect(grid->model()->index(0, c)).adjusted(2, 2, -2, -2);
            int darkest = 255;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QPoint at = grid->viewport()->mapTo(view.get(), QPoint(x, y));
                    darkest = std::min(darkest, qGray(image.pixel(at)));
                }
            }
            // The header background has a grey value of about 222. Light text would leave the
            // darkest pixel near that, far above 80, so only dark text passes.
            EXPECT_LT(darkest, 80) << grid->objectName().toStdString() << " column " << c;
        }
    }
}

} // namespace
