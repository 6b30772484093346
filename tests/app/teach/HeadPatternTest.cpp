/*
 * Follows a head pattern from a region of an image to the model file and back into the product
 * settings, and checks how it is scaled for display. TeachPattern gives a model handle,
 * SavePattern writes it to "HdPat.mod", and Load() reads that file into m_settings.m_headPattern,
 * which the queries and the drawing then use. The tests release each handle before they load, so
 * what they find afterwards comes from the file. A bad file empties the loaded pattern, while a
 * missing file leaves it alone.
 */
#include "HeadPattern.h"
#include "HeadPatternView.h"
#include "PatternFit.h"
#include "TeachFixture.h"

#include <QImage>
#include <QLabel>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The pattern's size, the frame it may fill, and the rectangle and zoom expected. The zoom is 1 at
// full size and goes one further down with each halving: -2 after one, -3 after two.
struct FitCase {
    double width, height;
    QRect frame;
    QRect shown;
    int zoom;
};

} // namespace

TEST(PatternFit, HalvesUntilThePatternFitsAndCentresIt) {
    // Sizes are compared with the frame before they are truncated: 4801 halved four times is
    // 300.0625, still wider than 300, so a fifth halving gives 150 and zoom -6. Centring uses the
    // truncated size: 301 x 10 becomes 150 x 5, at (300 - 150) / 2 = 75 and (250 - 5) / 2 = 122.
    const FitCase cases[] = {
        // Two halvings: 1000 x 800 -> 250 x 200, zoom 1 -> -2 -> -3.
        {1000, 800, QRect(0, 0, 300, 250), QRect(25, 25, 250, 200), -3},
        {200, 100, QRect(10, 20, 300, 250), QRect(60, 95, 200, 100), 1},
        {300, 250, QRect(0, 0, 300, 250), QRect(0, 0, 300, 250), 1},
        {301, 10, QRect(0, 0, 300, 250), QRect(75, 122, 150, 5), -2},
        // Halved sizes are truncated; the half differences round toward zero.
        {4801, 11, QRect(0, 0, 300, 250), QRect(75, 125, 150, 0), -6},
        // No model (0 x 0): the frame stays as it is.
        {0, 0, QRect(5, 5, 300, 250), QRect(5, 5, 300, 250), 1},
    };
    for (const FitCase& c : cases) {
        const PatternFit fit = FitPattern(c.width, c.height, c.frame);
        EXPECT_EQ(fit.frame, c.shown) << c.width << " x " << c.height;
        EXPECT_EQ(fit.zoom, c.zoom) << c.width << " x " << c.height;
    }
}

// Gives each test a textured 200 x 150 image to teach from and settings whose product folder
// receives the model file.
class HeadPattern : public TeachTest {
protected:
    void SetUp() override {
        TeachTest::SetUp();
        m_lImage = NewTexturedImage(200, 150);
        m_settings.LoadAll();
    }
    // The name is appended without a separator, so the folder has to end with one. LoadHeadPattern
    // gets only the folder and must look for this same name.
    std::string ModelPath() { return m_settings.GetProductFolder() + "HdPat.mod"; }
    void Load() { LoadHeadPattern(m_settings.GetProductFolder(), &m_settings.m_headPattern); }

    CProductSettings m_settings;
};

TEST_F(HeadPattern, NoModelQueriesAsScoreMinusOne) {
    long none = 0;
    const PatternQuery query = QueryPattern(&none);
    // -1 lies outside the 0 to 100 that a stored score can have, so "no model" can't be mistaken
    // for a score of 0.
    EXPECT_EQ(query.score, -1.0);
    EXPECT_EQ(QString::asprintf("%.2f", query.score), "-1.00");
    EXPECT_TRUE(PatternImage(&none, 1).isNull());
}

TEST_F(HeadPattern, SavedModelRestoresWithItsScoreAndSize) {
    long model = TeachPattern(m_lImage, 10, 20, 60, 40);
    ASSERT_NE(model, 0);
    ASSERT_TRUE(SavePattern(&model, PatternParams{65.5, true, 5.0, 0.5}, ModelPath()));
    ReleasePattern(&model);
    // Releasing also zeroes the caller's handle, so it can't be used again by mistake.
    EXPECT_EQ(model, 0);

    Load();
    ASSERT_FALSE(m_settings.m_headPattern.IsEmpty());
    const PatternQuery query = QueryPattern(m_settings.m_headPattern);
    EXPECT_EQ(query.score, 65.5);
    EXPECT_EQ(query.width, 60);
    EXPECT_EQ(query.height, 40);
    // The file keeps the model's search settings.
    long restored = 0;
    // This makes a second model, separate from the copy in the settings, so it needs its own
    // release below.
    RestorePattern(ModelPath(), &restored);
    ASSERT_NE(restored, 0);
    double rotation = 0, range = 0, sure = 0;
    img::QueryPattern(static_cast<img::Id>(restored), img::kPatRotation, &rotation);
    img::QueryPattern(static_cast<img::Id>(restored), img::kPatAngleUp, &range);
    img::QueryPattern(static_cast<img::Id>(restored), img::kPatSureScore, &sure);
    ReleasePattern(&restored);
    EXPECT_EQ(rotation, img::kEnable);
    EXPECT_EQ(range, 5.0);
    // Rotation and range come back as given to SavePattern; 80 is not among those values, so it is
    // supplied by the code under test.
    EXPECT_EQ(sure, 80.0);

    // The template is the region of the image, drawn on white at the zoom.
    const QImage full = PatternImage(m_settings.m_headPattern, 1);
    ASSERT_EQ(full.size(), QSize(60, 40));
    unsigned char pixel = 0;
    // Pixel (7, 3) of the template is (17, 23) of the image, because the region starts at (10,
    // 20).
    img::GetBlock(m_lImage, 10 + 7, 20 + 3, 1, 1, &pixel);
    EXPECT_EQ(qGray(full.pixel(7, 3)), pixel);
    EXPECT_EQ(PatternImage(m_settings.m_headPattern, -2).size(), QSize(30, 20));
}

// Scores beyond what a model holds are kept as near as they can be.
TEST_F(HeadPattern, ScoreIsClampedToTheModelsRange) {
    // NAN needs its own case because it compares false with both limits and would slip through a
    // plain range check. 42.25 is exact in binary, so it can be compared for equality after the
    // round trip.
    const std::pair<double, double> cases[] = {{150, 100}, {-3, 0}, {NAN, 0}, {42.25, 42.25}};
    for (const auto& [given, stored] : cases) {
        long model = TeachPattern(m_lImage, 0, 0, 8, 8);
        ASSERT_TRUE(SavePattern(&model, PatternParams{given, false, 0, 0}, ModelPath()));
        ReleasePattern(&model);
        Load();
        EXPECT_EQ(QueryPattern(m_settings.m_headPattern).score, stored) << given;
    }
}

TEST_F(HeadPattern, SaveWithoutModelOrPathWritesNothing) {
    long none = 0;
    EXPECT_FALSE(SavePattern(&none, PatternParams{50, true, 5, 0.5}, ModelPath()));
    EXPECT_FALSE(SavePattern(nullptr, PatternParams{50, true, 5, 0.5}, ModelPath()));
    // This model is valid, so the empty path alone makes the save fail.
    long model = TeachPattern(m_lImage, 0, 0, 10, 10);
    EXPECT_FALSE(SavePattern(&model, PatternParams{50, true, 5, 0.5}, ""));
    ReleasePattern(&model);
    // An empty folder also shows that no partial or temporary file stays behind.
    EXPECT_TRUE(fs::is_empty(m_settings.GetProductFolder()));
}

TEST_F(HeadPattern, RegionOutsideTheImageTeachesNoModel) {
    // In order: starts left of the image, ends at 190 + 20 = 210 on a width of 200, lies inside
    // but is too small at 1 x 1, and is empty.
    const QRect regions[] = {QRect(-1, 0, 10, 10), QRect(190, 0, 20, 10), QRect(0, 0, 1, 1),
                             QRect(0, 0, 0, 0)};
    for (const QRect& r : regions)
        EXPECT_EQ(TeachPattern(m_lImage, r.left(), r.top(), r.width(), r.height()), 0) << r.x();
    EXPECT_EQ(TeachPattern(0, 0, 0, 10, 10), 0);
}

// Anything but a model file of ours is refused: no model, score -1.0.
TEST_F(HeadPattern, CorruptModelFileLoadsNoModel) {
    long model = TeachPattern(m_lImage, 0, 0, 30, 30);
    ASSERT_TRUE(SavePattern(&model, PatternParams{70, true, 5, 0.5}, ModelPath()));
    ReleasePattern(&model);
    const std::string good = ReadFileText(ModelPath());
    // An empty file, plain text, a good file cut in half, and one of the right length whose first
    // 40 bytes are intact and the rest overwritten. The last can't be caught by its size or its
    // opening bytes.
    const std::string corrupt[] = {"", "garbage", good.substr(0, good.size() / 2),
                                   good.substr(0, 40) + std::string(good.size() - 40, '\xff')};
    for (const std::string& content : corrupt) {
        Load(); // a good model first: the bad file replaces it by none
        WriteFileText(ModelPath(), good);
        Load();
        // The pattern must be loaded at this point, or the empty one expected below would say
        // nothing about the bad file.
        ASSERT_FALSE(m_settings.m_headPattern.IsEmpty());
        WriteFileText(ModelPath(), content);
        Load();
        EXPECT_TRUE(m_settings.m_headPattern.IsEmpty()) << content.size();
        EXPECT_EQ(QueryPattern(m_settings.m_headPattern).score, -1.0);
    }
    // A folder of that name is no model either.
    fs::remove(ModelPath());
    fs::create_directory(ModelPath());
    Load();
    EXPECT_TRUE(m_settings.m_headPattern.IsEmpty());
}

TEST_F(HeadPattern, MissingFileKeepsTheLoadedModel) {
    long model = TeachPattern(m_lImage, 0, 0, 30, 30);
    ASSERT_TRUE(SavePattern(&model, PatternParams{70, true, 5, 0.5}, ModelPath()));
    ReleasePattern(&model);
    Load();
    // A copy of the pixels, so that the comparison after the second Load() covers the content and
    // not just the score.
    const std::vector<std::uint8_t> loaded = m_settings.m_headPattern.pixels;
    ASSERT_FALSE(m_settings.m_headPattern.IsEmpty());
    fs::remove(ModelPath());
    Load();
    EXPECT_EQ(m_settings.m_headPattern.pixels, loaded);
    EXPECT_EQ(QueryPattern(m_settings.m_headPattern).score, 70);
}

// The file is replaced as a whole: a save cut short (by the file size limit) keeps the model
// saved before, which still restores.
TEST_F(HeadPattern, FailedSaveKeepsTheOldModelFile) {
    long small = TeachPattern(m_lImage, 0, 0, 10, 10);
    ASSERT_TRUE(SavePattern(&small, PatternParams{33, true, 5, 0.5}, ModelPath()));
    ReleasePattern(&small);
    const std::string saved = ReadFileText(ModelPath());

    // 150 x 120 is 18000 pixels against 100 in the small model, so the file outgrows the limit of
    // the old size plus 100 bytes.
    long big = TeachPattern(m_lImage, 0, 0, 150, 120);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that SavePattern can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again.
    limit.rlim_cur = saved.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked later: the limit applies to the whole process, so it is
    // lifted before anything else writes to a file, test output included.
    const bool ok = SavePattern(&big, PatternParams{90, true, 5, 0.5}, ModelPath());
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    ReleasePattern(&big);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFileText(ModelPath()), saved);
    Load();
    EXPECT_EQ(QueryPattern(m_settings.m_headPattern).score, 33);
    EXPECT_EQ(QueryPattern(m_settings.m_headPattern).width, 10);
}

TEST_F(HeadPattern, ShowPatternPutsTheTemplateIntoTheWindowOnlyWithAModel) {
    QLabel window;
    ShowPattern(SHeadPattern(), &window, 1);
    EXPECT_TRUE(window.pixmap().isNull());
    long model = TeachPattern(m_lImage, 0, 0, 90, 60);
    ASSERT_TRUE(SavePattern(&model, PatternParams{50, true, 5, 0.5}, ModelPath()));
    ReleasePattern(&model);
    Load();
    // Zoom -3 shows every side at a third: 90 x 60 becomes 30 x 20.
    ShowPattern(m_settings.m_headPattern, &window, -3);
    EXPECT_EQ(window.pixmap().size(), QSize(30, 20));
}
