/*
 * Teaches, draws, saves, restores and searches grey patterns, and checks the pixels, values and
 * files that come out. The fixture makes a fresh textured image, a model taught from one region of
 * it and a directory of its own before a test, and drops them afterwards, so no test depends on
 * another's state. A taught model is judged by bytes read straight from the image, and a restored
 * one by comparison with the model it was saved from.
 */
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace img;
using test::Pixels;
namespace fs = std::filesystem;

namespace {

constexpr int W = 120, H = 90;

class Pattern : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's files.
        // AFailedSaveKeepsThePreviousModelFile also counts the directory's entries, so nothing
        // else may write here.
        dir = fs::temp_directory_path() /
              ("imaging-pattern-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        image = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
        std::vector<std::uint8_t> texture(W * H);
        // A fixed start gives the same texture on every run. The product wraps modulo 2^32, and
        // the top byte is taken because the low bits of such a generator repeat after very few
        // steps.
        std::uint32_t state = 12345;
        for (auto& v : texture) {
            state = state * 1664525u + 1013904223u;
            v = std::uint8_t(state >> 24);
        }
        PutBlock(image, 0, 0, W, H, texture.data());
        // The tests rely on this region: x 30, y 20, 24 wide and 16 high. FindPattern must report
        // that corner, and the drawn model must equal these 384 pixels.
        model = NewPattern(kDefault, image, kPatternGrey, 30, 20, 24, 16);
    }
    void TearDown() override {
        Release(model);
        Release(image);
        fs::remove_all(dir);
    }
    std::vector<std::uint8_t> Region(int x, int y, int w, int h) {
        std::vector<std::uint8_t> out(size_t(w * h));
        GetBlock(image, x, y, w, h, out.data());
        return out;
    }
    // Draws the model into a throwaway buffer and returns its bytes. The buffer is first cleared
    // to 255, so a pixel the drawing leaves out shows up as white, not as leftover content.
    std::vector<std::uint8_t> Drawn(Id m, int w, int h) {
        Id target = NewBuffer(kDefault, 1, w, h, 8, kAttrImage);
        Clear(target, 255);
        DrawPattern(m, target);
        auto p = Pixels(target);
        Release(target);
        return p;
    }
    std::string Path(const char* name) { return (dir / name).string(); }
    fs::path dir;
    Id image = kNone, model = kNone;
};

// The values the teach page sets before saving a head pattern.
void SetUpLikeTheTeachPage(Id model) {
    SetPatternValue(model, kPatCount, 1);
    SetPatternValue(model, kPatPrecision, 1);
    SetPatternValue(model, kPatMinScore, 65.5);
    SetPatternValue(model, kPatSureScore, 80.0);
    SetPatternValue(model, kPatEffort, 3);
    SetPatternControl(model, kPatPrepare, kEnable);
    SetPatternControl(model, kPatRotation, kEnable);
    SetPatternControl(model, kPatAngleDown, 5.0);
    SetPatternControl(model, kPatAngleUp, 5.0);
}

} // namespace

TEST_F(Pattern, AModelIsTheRegionsPixels) {
    ASSERT_NE(model, kNone);
    double w = 0, h = 0;
    EXPECT_TRUE(QueryPattern(model, kPatWidth, &w));
    EXPECT_TRUE(QueryPattern(model, kPatHeight, &h));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(Drawn(model, 24, 16), Region(30, 20, 24, 16));
}

TEST_F(Pattern, SaveAndRestoreKeepValuesControlsAndPixels) {
    SetUpLikeTheTeachPage(model);
    ASSERT_TRUE(SavePattern(model, Path("HdPat.mod")));
    Id back = RestorePattern(kDefault, Path("HdPat.mod"));
    ASSERT_NE(back, kNone);
    // The two results start at different values, 0 and -1, so a pair of unanswered queries cannot
    // pass for a match.
    for (long code :
         {kPatCount, kPatPrecision, kPatMinScore, kPatSureScore, kPatEffort, kPatPrepare,
          kPatRotation, kPatAngleDown, kPatAngleUp, kPatWidth, kPatHeight}) {
        double saved = 0, restored = -1;
        QueryPattern(model, code, &saved);
        ASSERT_TRUE(QueryPattern(back, code, &restored)) << code;
        EXPECT_EQ(saved, restored) << code;
    }
    // The loop above only compares the two models with each other and would not notice a value
    // that was never stored in the first one, so one is also held against the number that was set.
    double score = 0;
    QueryPattern(back, kPatMinScore, &score);
    EXPECT_EQ(score, 65.5);
    EXPECT_EQ(Drawn(back, 24, 16), Drawn(model, 24, 16));
    Release(back);
}

TEST_F(Pattern, CorruptOrForeignFilesGiveNoModel) {
    ASSERT_TRUE(SavePattern(model, Path("good.mod")));
    std::ifstream in(Path("good.mod"), std::ios::binary);
    std::vector<char> good{std::istreambuf_iterator<char>(in), {}};
    // The variants start from a good file and spoil one property, so a refusal can be put down to
    // that property alone.
    auto flipped = good;
    // Flipping the lowest bit changes a grey value by one and leaves the header and the file size
    // as they were, so only a check over the contents can notice it.
    flipped[good.size() - 10] ^= 0x01; // one template pixel
    auto version = good;
    version[8] = 9;
    auto huge = good; // width field claims 2^31
    // In a little-endian field at offset 16 this is the top byte, so 0x80 adds 128 * 2^24 = 2^31
    // to the width.
    huge[16 + 3] = char(0x80);
    auto longer = good;
    longer.push_back(0);
    struct Case {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {{"truncated", {good.begin(), good.begin() + long(good.size()) / 2}},
                 {"flipped", flipped},
                 {"version", version},
                 {"huge", huge},
                 {"longer", longer},
                 {"empty", {}},
                 {"foreign", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // RestorePattern opens the same path.
        std::ofstream(Path(c.name), std::ios::binary)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        EXPECT_EQ(RestorePattern(kDefault, Path(c.name)), kNone) << c.name;
    }
    EXPECT_EQ(RestorePattern(kDefault, Path("missing.mod")), kNone);
}

TEST_F(Pattern, FindLocatesTheTaughtRegion) {
    Match match;
    ASSERT_TRUE(FindPattern(model, image, &match));
    EXPECT_EQ(match.x, 30);
    EXPECT_EQ(match.y, 20);
    EXPECT_GT(match.score, 99.0);
}

TEST_F(Pattern, ColourRegionsBecomeGrey) {
    Id colour = NewBuffer(kDefault, 3, 8, 8, 8, kAttrImage);
    // The three channels are equal, so the grey level is 0x80 for any channel weights that add up
    // to one.
    Clear(colour, 0x808080);
    Id m = NewPattern(kDefault, colour, kPatternGrey, 0, 0, 8, 8);
    ASSERT_NE(m, kNone);
    EXPECT_EQ(Drawn(m, 8, 8), std::vector<std::uint8_t>(64, 0x80));
    Release(m);
    Release(colour);
}

TEST_F(Pattern, BadRegionsTypesAndValuesAreRefused) {
    // One column too many: 110 + 11 = 121 in an image 120 wide.
    EXPECT_EQ(NewPattern(kDefault, image, kPatternGrey, W - 10, 0, 11, 5), kNone);
    EXPECT_EQ(NewPattern(kDefault, image, kPatternGrey, 0, 0, 1, 5), kNone);
    EXPECT_EQ(NewPattern(kDefault, image, 3, 0, 0, 10, 10), kNone);
    EXPECT_EQ(NewPattern(kDefault, kNone, kPatternGrey, 0, 0, 10, 10), kNone);
    EXPECT_FALSE(SetPatternValue(model, kPatMinScore, 101));
    EXPECT_FALSE(SetPatternValue(model, 99, 1));
    EXPECT_FALSE(SetPatternControl(model, kPatRotation, 3.0));
    EXPECT_FALSE(SetPatternControl(model, 0x999, kEnable));
    double v = 0;
    EXPECT_FALSE(QueryPattern(image, kPatWidth, &v));
    EXPECT_FALSE(SavePattern(kNone, Path("none.mod")));
    // A refused save must not leave an empty file behind either.
    EXPECT_FALSE(fs::exists(dir / "none.mod"));
}

// A save that cannot be completed (here: the file size limit cuts the write) keeps the model
// that was saved before, and leaves no temporary behind.
TEST_F(Pattern, AFailedSaveKeepsThePreviousModelFile) {
    ASSERT_TRUE(SavePattern(model, Path("HdPat.mod")));
    std::ifstream in(Path("HdPat.mod"), std::ios::binary);
    const std::vector<char> saved{std::istreambuf_iterator<char>(in), {}};
    // The file must be well above the 200-byte limit set below, or the comparison could not tell a
    // kept file from a cut one.
    ASSERT_GT(saved.size(), 300u);

    Id bigger = NewPattern(kDefault, image, kPatternGrey, 0, 0, 60, 40);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that SavePattern can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = SavePattern(bigger, Path("HdPat.mod"));
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    Release(bigger);

    EXPECT_FALSE(ok);
    std::ifstream again(Path("HdPat.mod"), std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(again), {}), saved);
    Id back = RestorePattern(kDefault, Path("HdPat.mod"));
    EXPECT_NE(back, kNone);
    Release(back);
    // One entry means the earlier model file and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Pattern, RestoringFromAFifoIsRefusedAtOnce) {
    // Opening a FIFO for reading normally blocks until a writer opens it, and there is none here.
    ASSERT_EQ(::mkfifo(Path("HdPat.mod").c_str(), 0600), 0);
    EXPECT_EQ(RestorePattern(kDefault, Path("HdPat.mod")), kNone); // would wait for ever
}
