// Bad input: pictures with nothing to measure, regions off the picture, unusable settings and
// no pattern. Every checked item gives a clear error (or no part is seen), never a crash or a
// value that is not a number.
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using E = EInspectItem;

// Drawn once, on first use, and shared by the tests of this program. They spoil their own
// SInspectionInput by replacing a frame or a setting, and leave this part as it is.
const SLotPart& GoodPart() {
    static const SLotPart part = DrawLotPart(6, 1, SPartOptions());
    return part;
}

// No item may show a value that is not finite, or judge without a value.
void ExpectNoBadValues(const SInspectionResult& result) {
    // Runs over the items whatever their verdict, so even one that was not checked must hold a
    // finite number. The verdicts that compare with limits need a value behind them, and an error
    // needs a text that says why.
    for (int i = 0; i < kInspectItemCount; ++i) {
        const SItemResult& item = result.items[i];
        EXPECT_TRUE(std::isfinite(item.dValue)) << i;
        if (item.eVerdict == EVerdict::kPass || item.eVerdict == EVerdict::kTooSmall ||
            item.eVerdict == EVerdict::kTooLarge) {
            EXPECT_TRUE(item.bHasValue) << i;
        }
        if (item.eVerdict == EVerdict::kError) {
            EXPECT_FALSE(item.strReason.empty()) << i;
        }
    }
    EXPECT_TRUE(std::isfinite(result.dElapsedMs));
}

// The frame is kept as a function, so a picture is made when a test asks for it and not while the
// cases are being registered.
struct SBadFrame {
    const char* pszName;
    std::function<cv::Mat()> frame;
};

// GoogleTest finds this by the type's namespace and prints the name in its messages; without it,
// it would dump the bytes of the struct.
void PrintTo(const SBadFrame& frame, std::ostream* out) {
    *out << frame.pszName;
}

class BadFrames : public ::testing::TestWithParam<SBadFrame> {};

// Without a pattern every trigger is a part: each item of the bad frame's camera is an error.
TEST_P(BadFrames, EveryItemOfTheFrameIsAnError) {
    // One camera is spoiled at a time while the other keeps its good picture, so an error can be
    // traced to the frame that was replaced.
    for (bool headFrame : {true, false}) {
        SInspectionInput input = CheckEverything(GoodPart(), 0.02);
        (headFrame ? input.headFrame : input.sideFrame) = GetParam().frame();
        const SInspectionResult result = Inspect(input);
        ExpectNoBadValues(result);
        ASSERT_TRUE(result.bPartPresent);
        EXPECT_FALSE(result.bPass);
        for (int i = 0; i < kInspectItemCount; ++i) {
            // The order of the enum decides the camera: items up to kPluggedRecess belong to the
            // head frame, later ones to the side frame. An item inserted in the wrong half would
            // be expected from the wrong camera.
            const bool onHead = i <= static_cast<int>(E::kPluggedRecess);
            // Skips the items of the camera that still has a good picture, and kSurface2 in both
            // rounds.
            if (i == static_cast<int>(E::kSurface2) || onHead != headFrame)
                continue;
            // A plain frame has no recess to find; without a pattern a missing recess counts
            // as filled, which is a value (and the head edge is missing anyway for the rest).
            const SItemResult& item = result.items[i];
            EXPECT_EQ(item.eVerdict, EVerdict::kError)
                << GetParam().pszName << " item " << i << " value " << item.dValue;
        }
        // Index 0 is the head camera and index 1 the side camera.
        EXPECT_FALSE(result.cameraPass[headFrame ? 0 : 1]);
    }
}

// With a pattern taught, a bad head frame shows no part and nothing is judged.
TEST_P(BadFrames, WithAPatternTheHeadFrameShowsNoPart) {
    SInspectionInput input = CheckEverything(GoodPart(), 0.02);
    // The first argument matches the one GoodPart is drawn with. The side frame stays good, so the
    // head frame alone must decide that no part is present.
    input.pattern = LotPattern(6, 50);
    input.headFrame = GetParam().frame();
    const SInspectionResult result = Inspect(input);
    ExpectNoBadValues(result);
    EXPECT_FALSE(result.bPartPresent) << GetParam().pszName << " scored " << result.dPatternScore;
    EXPECT_FALSE(result.bPass);
    // Without a part even the items of the good side frame stay unjudged, which differs from the
    // test above, where bad items are errors.
    for (const SItemResult& item : result.items)
        EXPECT_EQ(item.eVerdict, EVerdict::kNotChecked);
}

cv::Mat Noise() {
    cv::Mat noise(480, 640, CV_8UC3);
    // A fixed seed repeats the same picture on every run. The upper bound is exclusive, so the
    // bytes run from 0 to 255.
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 256);
    return noise;
}

// The cases cover a frame without data, three without a part in them, a wrong pixel depth and a
// size of 3 rows by 2 columns, too small for the regions that are set.
INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrames,
    ::testing::Values(
        SBadFrame{"empty", [] { return cv::Mat(); }},
        SBadFrame{"uniform", [] { return cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)); }},
        SBadFrame{"saturated", [] { return cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(255)); }},
        SBadFrame{"noise", Noise},
        SBadFrame{"16-bit", [] { return cv::Mat(480, 640, CV_16UC3, cv::Scalar::all(900)); }},
        SBadFrame{"tiny", [] { return cv::Mat(3, 2, CV_8UC3, cv::Scalar::all(90)); }}),
    [](const ::testing::TestParamInfo<SBadFrame>& info) {
        // GoogleTest does not accept a hyphen in the name of a parameterised test, so "16-bit"
        // becomes "16bit".
        std::string name = info.param.pszName;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// One spoiled setting together with its reach: spoil changes the input in place, and failing lists
// what depends on that setting.
struct SBadSetting {
    const char* pszName;
    std::function<void(SInspectionInput&)> spoil;
    std::vector<E> failing; // these items must be errors; the others must still pass
};

void PrintTo(const SBadSetting& setting, std::ostream* out) {
    *out << setting.pszName;
}

class BadSettings : public ::testing::TestWithParam<SBadSetting> {};

TEST_P(BadSettings, OnlyTheItemsConcernedAreErrors) {
    SInspectionInput input = CheckEverything(GoodPart(), 0.02);
    input.pattern = LotPattern(6, 50);
    // Runs after the pattern is set, because the case without a pattern has to be able to take it
    // away again.
    GetParam().spoil(input);
    const SInspectionResult result = Inspect(input);
    ExpectNoBadValues(result);
    ASSERT_TRUE(result.bPartPresent);
    for (int i = 0; i < kInspectItemCount; ++i) {
        if (i == static_cast<int>(E::kSurface2))
            continue;
        // Checks both directions: a listed item that still passes fails the test, and so does an
        // unlisted one that is dragged into an error.
        const bool concerned = std::find(GetParam().failing.begin(), GetParam().failing.end(),
                                         static_cast<E>(i)) != GetParam().failing.end();
        EXPECT_EQ(result.items[i].eVerdict, concerned ? EVerdict::kError : EVerdict::kPass)
            << GetParam().pszName << " item " << i << ": " << result.items[i].strReason;
    }
}

// What is lost with the head circle. The recess items are among them, whereas a bad recess circle
// alone leaves the diameter and the roundness passing.
const std::vector<E> kHeadItems = {E::kHeadDiameter, E::kPlating,          E::kRoundness,
                                   E::kSurface1,     E::kRecessConcentric, E::kBrokenPin,
                                   E::kPluggedRecess};
// What is lost when the shank region is too short. Head height and head width are not among them,
// as they still pass with a cut region.
const std::vector<E> kShankItems = {E::kLengthUnderHead, E::kTotalLength, E::kThreadMajor,
                                    E::kThreadQuality, E::kTailShape};

// Scales are looked up by item index: a bad one at index 0 takes three head items down, while
// those at 8 and 11 hit a single item. Without a pattern only kBrokenPin fails, and the part still
// counts as present.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettings,
    ::testing::Values(
        SBadSetting{"head circle off the picture",
                    [](SInspectionInput& in) {
                        // With a radius of 155 the circle reaches no further than -900 + 155 =
                        // -745, so no point of it has a coordinate in the picture.
                        in.regions.headEdge = {{-900, -900}, 155};
                    },
                    {E::kHeadDiameter, E::kPlating, E::kRoundness, E::kSurface1,
                     E::kRecessConcentric, E::kBrokenPin, E::kPluggedRecess}},
        SBadSetting{"head circle of radius 0",
                    [](SInspectionInput& in) { in.regions.headEdge.dRadius = 0; }, kHeadItems},
        SBadSetting{
            "recess circle off the picture",
            [](SInspectionInput& in) {
                // The left edge of this circle lies at 2000 - 95 = 1905. Plating and surface fail
                // along with the recess items, so they need the recess circle too.
                in.regions.recess = {{2000, 240}, 95};
            },
            {E::kPlating, E::kSurface1, E::kRecessConcentric, E::kBrokenPin, E::kPluggedRecess}},
        SBadSetting{"head region off the picture",
                    [](SInspectionInput& in) {
                        // Total length needs the head region as well, but the length under the
                        // head must still pass without it.
                        in.regions.headSide = {700, 60, 200, 385};
                    },
                    {E::kHeadHeight, E::kHeadWidth, E::kTotalLength}},
        SBadSetting{"shank region cutting the tail",
                    [](SInspectionInput& in) { in.regions.shank.width = 300; }, kShankItems},
        // The head region alone holds too little of the screw to find its axis.
        SBadSetting{"shank region inside out",
                    [](SInspectionInput& in) { in.regions.shank.width = -300; },
                    {E::kHeadHeight, E::kHeadWidth, E::kLengthUnderHead, E::kTotalLength,
                     E::kThreadMajor, E::kThreadQuality, E::kTailShape}},
        SBadSetting{"zero pixel size",
                    [](SInspectionInput& in) { in.items[0].dScale = 0; },
                    {E::kHeadDiameter, E::kRoundness, E::kRecessConcentric}},
        SBadSetting{"negative pixel size",
                    [](SInspectionInput& in) { in.items[11].dScale = -0.02; },
                    {E::kTotalLength}},
        SBadSetting{"pixel size not a number",
                    [](SInspectionInput& in) { in.items[8].dScale = std::nan(""); },
                    {E::kHeadHeight}},
        SBadSetting{"minimum above maximum",
                    [](SInspectionInput& in) {
                        // Limits of 4 to 2 leave no value that could pass. The item must report an
                        // error, not a part that is too small or too large.
                        in.items[12].dMin = 4;
                        in.items[12].dMax = 2;
                    },
                    {E::kThreadMajor}},
        SBadSetting{"no pattern taught",
                    [](SInspectionInput& in) { in.pattern = SHeadPatternInput(); },
                    {E::kBrokenPin}}),
    [](const ::testing::TestParamInfo<SBadSetting>& info) {
        std::string name;
        // Keeps letters and digits only, so "zero pixel size" becomes "zeropixelsize"; two cases
        // that differ only in spaces or signs would collide. The cast is needed because isalnum is
        // undefined for negative char values.
        for (char c : std::string(info.param.pszName))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

} // namespace
