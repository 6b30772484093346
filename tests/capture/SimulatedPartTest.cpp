/*
 * Checks the drawn parts against the truth that describes them. DrawPartTruth turns seed, part
 * number and options into an SPartTruth, and the two render functions draw its head and side
 * views, so a test can compare numbers with pixels. Much rests on twins: one seed and number drawn
 * with and without a defect give the same part otherwise, and what differs is the defect's doing.
 * The helpers build such options, render, mask the changed pixels and count those outside an
 * allowed region.
 */
#include "SimulatedPart.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// Rate 1 with a single kind gives that defect to the part drawn, whatever its seed and number.
SPartOptions Defective(EPartDefect kind) {
    SPartOptions options;
    options.dDefectRate = 1;
    options.defectKinds = {kind};
    return options;
}

cv::Mat Head(const SPartTruth& truth) {
    cv::Mat view;
    RenderHeadView(truth, view);
    return view;
}

cv::Mat Side(const SPartTruth& truth) {
    cv::Mat view;
    RenderSideView(truth, view);
    return view;
}

// Pixels where two pictures differ by more than 2 in any channel.
cv::Mat Changed(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff, most;
    cv::absdiff(a, b, diff);
    cv::Mat channels[3];
    cv::split(diff, channels);
    // The largest of the three channel differences decides, so a change of colour at equal
    // brightness counts as well. The result is a mask of 0 and 255.
    most = cv::max(channels[0], cv::max(channels[1], channels[2]));
    return most > 2;
}

// A picture point in the side view's part coordinates: distance along the axis from the
// head's top face and signed distance across it (negative = the part's top side).
cv::Point2d AlongAcross(const SPartTruth& truth, cv::Point2d p) {
    const double a = truth.axisAngleDeg * CV_PI / 180;
    const cv::Point2d d = p - truth.headTopPx;
    // Turns the offset from the head's top face back by the axis angle. At angle 0 an offset of
    // (10, -3) stays 10 along and -3 across; at 90 degrees (0, 10) becomes 10 along and 0 across.
    return {d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a)};
}

// Changed pixels for which `allowed` (picture point) is false.
int ChangedOutside(const cv::Mat& changed, const std::function<bool(cv::Point2d)>& allowed) {
    int outside = 0;
    for (int y = 0; y < changed.rows; ++y) {
        for (int x = 0; x < changed.cols; ++x) {
            // at() takes row before column while the point takes x before y, hence the swapped
            // order.
            if (changed.at<unsigned char>(y, x) != 0 && !allowed(cv::Point2d(x, y))) {
                ++outside;
            }
        }
    }
    return outside;
}

TEST(SimulatedPart, DefectNamesReadBackInTheirCommonSpellings) {
    // The upper bound is included: the values run from 0 to kPartDefectKinds, one more than
    // GetAllDefects returns.
    for (int k = 0; k <= kPartDefectKinds; ++k) {
        const auto defect = static_cast<EPartDefect>(k);
        EXPECT_EQ(ParseDefectName(GetDefectName(defect)), defect) << GetDefectName(defect);
    }
    // Capitals, outer blanks, underscores and hyphens do not matter, and "center" is taken for
    // "centre". "--" holds nothing but separators and has to fail like the empty text.
    struct SCase {
        const char* text;
        std::optional<EPartDefect> expected;
    } cases[] = {{"Plugged recess", EPartDefect::kPluggedRecess},
                 {" BrokenPin ", EPartDefect::kBrokenPin},
                 {"off_center_recess", EPartDefect::kOffCentreRecess},
                 {"MISSING-TAIL-POINT", EPartDefect::kMissingTailPoint},
                 {"wrong head", std::nullopt},
                 {"", std::nullopt},
                 {"--", std::nullopt}};
    for (const SCase& c : cases) {
        EXPECT_EQ(ParseDefectName(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(GetAllDefects().size(), static_cast<std::size_t>(kPartDefectKinds));
}

TEST(SimulatedPart, SameSeedAndNumberGiveTheSameTruthAndPixels) {
    const SPartOptions options = Defective(EPartDefect::kBlemish);
    const SPartTruth a = DrawPartTruth(12, 5, options), b = DrawPartTruth(12, 5, options);
    EXPECT_EQ(FormatTruthJson(a, 7), FormatTruthJson(b, 7));
    EXPECT_EQ(cv::norm(Head(a), Head(b), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(Side(a), Side(b), cv::NORM_INF), 0);
    // Same seed, next number: neighbouring parts must get sizes of their own.
    const SPartTruth other = DrawPartTruth(12, 6, options);
    EXPECT_NE(a.headDiameter.px, other.headDiameter.px);
    EXPECT_NE(a.underHeadLength.px, other.underHeadLength.px);
    // The largest difference of a single pixel; over 50 grey levels means that shapes have moved,
    // not just shades.
    EXPECT_GT(cv::norm(Head(a), Head(other), cv::NORM_INF), 50);
}

TEST(SimulatedPart, DefectRateAndKindsDecideWhichPartsAreDefective) {
    SPartOptions options;
    options.dDefectRate = 0.25;
    options.defectKinds = {EPartDefect::kShort, EPartDefect::kNone, EPartDefect::kLong};
    int defective = 0;
    for (int number = 1; number <= 200; ++number) {
        const SPartTruth truth = DrawPartTruth(4, number, options);
        // The good twin: same seed and number with default options. An undefective part has to
        // match it in its whole JSON text, so drawing the defect must not disturb the other sizes.
        const SPartTruth good = DrawPartTruth(4, number, SPartOptions());
        EXPECT_EQ(good.eDefect, EPartDefect::kNone);
        if (truth.eDefect == EPartDefect::kNone) {
            EXPECT_EQ(FormatTruthJson(truth, 0), FormatTruthJson(good, 0)) << number;
            continue;
        }
        ++defective;
        ASSERT_TRUE(truth.eDefect == EPartDefect::kShort || truth.eDefect == EPartDefect::kLong);
        // Only the length moved, by 25..50 px.
        const double change = truth.underHeadLength.px - good.underHeadLength.px;
        EXPECT_GE(std::abs(change), 25.0);
        EXPECT_LE(std::abs(change), 50.0);
        // Ties the sign to the kind: kLong has to lengthen the part and kShort to shorten it.
        EXPECT_EQ(change > 0, truth.eDefect == EPartDefect::kLong);
        EXPECT_EQ(truth.headDiameter.px, good.headDiameter.px);
        // The millimetres have to follow the changed pixel length, at the default 0.02 mm per
        // pixel: 450 px give 9 mm.
        EXPECT_DOUBLE_EQ(truth.totalLength.mm, truth.totalLength.px * 0.02);
    }
    // 200 parts at rate 0.25 give 50 on average with a spread of about 6, so 25 and 75 lie some
    // four spreads away. The seed is fixed, so the count is the same on each run.
    EXPECT_GT(defective, 25);
    EXPECT_LT(defective, 75);
}

TEST(SimulatedPart, BadOptionsFallBackToGoodPartsAtTheDefaultPixelSize) {
    SPartOptions options;
    // NaN compares false with everything, so a range check written the wrong way round would let
    // it through.
    options.dDefectRate = std::nan("");
    options.dPixelSize = -1;
    const SPartTruth truth = DrawPartTruth(3, -8, options);
    // The number -8 is raised to 1, the first part.
    EXPECT_EQ(truth.nNumber, 1);
    EXPECT_EQ(truth.eDefect, EPartDefect::kNone);
    EXPECT_EQ(truth.dPixelSize, 0.02);
    options.dPixelSize = 0.05;
    // Part 1 is the part that -8 was turned into, so its pixel diameter can be reused: pixel size
    // changes the millimetres and not the drawing. 304 px would be 6.08 mm at 0.02 and 15.2 mm at
    // 0.05.
    EXPECT_DOUBLE_EQ(DrawPartTruth(3, 1, options).headDiameter.mm, truth.headDiameter.px * 0.05);
}

// Edges lie where the truth says: the share of an edge pixel the part covers is its grey
// level between the two sides, so summing a profile across an edge gives the edge position.
TEST(SimulatedPart, EdgesLieWhereTheTruthSaysToAFractionOfAPixel) {
    for (std::uint32_t seed : {1u, 2u, 7u}) {
        SPartTruth truth = DrawPartTruth(seed, 2, SPartOptions());
        truth.headPose = truth.sidePose = SPartPose(); // at rest: edges along rows and columns
        // An out-of-round head would move the edge on row 240 away from half the diameter.
        truth.headRoundness.px = 0;
        // Fixed centres put the edges at known places: the head's left edge near x = 168 for a
        // diameter of 304, and the top face in the side view at x = 95.
        truth.headCentrePx = {320, 240};
        truth.recessCentrePx = {320, 240};
        truth.headTopPx = {95, 250};
        const cv::Mat head = Head(truth);
        // Row 240 lies in a conveyor band (green 60); the rim is green 95 x plating level.
        const double rim = 95 * truth.platingLevel;
        double covered = 0;
        // Columns 130 to 172 run from the conveyor into the rim, with the edge in between; both
        // sides have one grey level there, which makes each term a share from 0 to 1.
        for (int x = 130; x <= 172; ++x) {
            covered += (head.at<cv::Vec3b>(240, x)[1] - 60) / (rim - 60);
        }
        // 172.5 is the right border of the last pixel summed. For an edge at 168, pixels 169 to
        // 172 count 4 and pixel 168 counts a half, and 172.5 - 4.5 = 168.
        EXPECT_NEAR(172.5 - covered, 320 - truth.headDiameter.px / 2, 0.05) << seed;

        const cv::Mat side = Side(truth);
        // Green is 218 on the bright background and 60 on the part, so 218 gives 0, 60 gives 1 and
        // 139 gives 0.5.
        const auto coverage = [&](int x, int y) {
            return (218.0 - side.at<cv::Vec3b>(y, x)[1]) / (218.0 - 60.0);
        };
        double width = 0, topFace = 0;
        for (int y = 60; y < 445; ++y) {
            // Column 145 cuts across the head 50 px behind its top face, so the sum is the head's
            // width with both edges in it.
            width += coverage(145, y);
        }
        for (int x = 60; x <= 120; ++x) {
            topFace += coverage(x, 250);
        }
        // Edges along rows are sampled on 16 sub-rows: each lies within 1/32 px.
        EXPECT_NEAR(width, truth.headWidth.px, 0.08) << seed;
        // The same reckoning from the right: with the face at 95, pixel 95 counts a half and 96 to
        // 120 count 25, and 120.5 - 25.5 = 95.
        EXPECT_NEAR(120.5 - topFace, 95.0, 0.05) << seed;
        // Starts about 2 px inside the tail point, where the axis row still lies fully on the
        // part.
        const int start =
            static_cast<int>(95 + truth.totalLength.px - truth.tailPointLength.px) + 2;
        double tail = 0;
        for (int x = start; x < 630; ++x) {
            tail += coverage(x, 250);
        }
        // start - 0.5 is the left border of the first pixel summed; adding the covered length
        // gives the tip, at 545 for a total length of 450.
        EXPECT_NEAR(start - 0.5 + tail, 95 + truth.totalLength.px, 0.05) << seed;
    }
}

// Each defect changes its part's pictures where it is about, and nowhere else.
TEST(SimulatedPart, EachDefectChangesTheDrawingOnlyWhereItShould) {
    // Odd and even seeds are both needed, since the recess differs between them (see the broken
    // pin's share in the next test).
    for (std::uint32_t seed : {1u, 2u, 5u, 8u}) {
        for (std::int64_t number : {1, 9}) {
            const SPartTruth good = DrawPartTruth(seed, number, SPartOptions());
            const cv::Mat goodHead = Head(good), goodSide = Side(good);
            // Half the recess size plus 5 percent, for outlines that reach a little beyond the
            // nominal size.
            const double recessReach = good.recessSize.px / 2 * 1.05;
            for (EPartDefect kind : GetAllDefects()) {
                const SPartTruth bad = DrawPartTruth(seed, number, Defective(kind));
                ASSERT_EQ(bad.eDefect, kind);
                const cv::Mat head = Changed(goodHead, Head(bad));
                const cv::Mat side = Changed(goodSide, Side(bad));
                const std::string what = std::string(GetDefectName(kind)) + " seed " +
                                         std::to_string(seed) + " part " + std::to_string(number);
                const auto nearRecess = [&](double grow) {
                    // `grow` is captured by value because it is a parameter of the outer lambda
                    // and is gone when the inner one runs; the rest outlives both.
                    return [&, grow](cv::Point2d p) {
                        return cv::norm(p - good.recessCentrePx) <= recessReach + grow;
                    };
                };
                // Starts 2 px behind the head, so that blended pixels at its underside do not
                // count as shank.
                const auto pastHead = [&](cv::Point2d p) {
                    return AlongAcross(good, p).x > good.headHeight.px + 2;
                };
                int headChanged = cv::countNonZero(head), sideChanged = cv::countNonZero(side);
                switch (kind) {
                case EPartDefect::kPluggedRecess:
                case EPartDefect::kBrokenPin:
                    EXPECT_EQ(ChangedOutside(head, nearRecess(2)), 0) << what;
                    break;
                case EPartDefect::kOffCentreRecess:
                    // The recess may move by up to 12 px, and 2 px more are for its blended edge.
                    EXPECT_EQ(ChangedOutside(head, nearRecess(14)), 0) << what;
                    break;
                case EPartDefect::kBlemish:
                    EXPECT_EQ(ChangedOutside(head,
                                             [&](cv::Point2d p) {
                                                 // The spot's place comes from the defective part, as
                                                 // the good one has no blemish to ask.
                                                 return cv::norm(p - bad.blemishCentrePx) <=
                                                        bad.blemishRadiusPx + 2;
                                             }),
                              0)
                        << what;
                    break;
                case EPartDefect::kDamagedThread:
                    EXPECT_EQ(ChangedOutside(side,
                                             [&](cv::Point2d p) {
                                                 // nDamagedSide serves as a sign that turns the
                                                 // damaged flank to positive distances. The band from
                                                 // minor to major radius then allows that flank
                                                 // alone, and a change on the other one fails.
                                                 const double across =
                                                     AlongAcross(good, p).y * bad.nDamagedSide;
                                                 return across >= good.threadMinor.px / 2 - 2 &&
                                                        across <= good.threadMajor.px / 2 + 2;
                                             }),
                              0)
                        << what;
                    break;
                case EPartDefect::kShort:
                case EPartDefect::kLong:
                    EXPECT_EQ(ChangedOutside(side, pastHead), 0) << what;
                    break;
                case EPartDefect::kWrongHeadSize:
                    // The dome's rings grow or shrink with the head; the recess keeps its size.
                    EXPECT_EQ(ChangedOutside(head,
                                             [&](cv::Point2d p) {
                                                 // Within 50 px of the recess centre nothing may
                                                 // change, which keeps the recess itself out of it.
                                                 return cv::norm(p - good.recessCentrePx) > 50;
                                             }),
                              0)
                        << what;
                    // The reverse of pastHead: in the side view changes are allowed in the head
                    // and not behind it.
                    EXPECT_EQ(ChangedOutside(side, [&](cv::Point2d p) { return !pastHead(p); }), 0)
                        << what;
                    EXPECT_GT(sideChanged, 500) << what;
                    break;
                case EPartDefect::kMissingTailPoint:
                    EXPECT_EQ(ChangedOutside(side,
                                             [&](cv::Point2d p) {
                                                 // The region begins two thread pitches before the
                                                 // tail point, because the last turns may be drawn
                                                 // differently when the point is missing.
                                                 return AlongAcross(good, p).x >
                                                        good.totalLength.px -
                                                            good.tailPointLength.px -
                                                            2 * good.threadPitch.px;
                                             }),
                              0)
                        << what;
                    break;
                case EPartDefect::kNone:
                    break;
                }
                // A defect of one view leaves the other alone, and shows in its own.
                const bool headDefect =
                    kind == EPartDefect::kPluggedRecess || kind == EPartDefect::kBrokenPin ||
                    kind == EPartDefect::kOffCentreRecess || kind == EPartDefect::kBlemish ||
                    kind == EPartDefect::kWrongHeadSize;
                // What is not a head defect is a side defect; kWrongHeadSize is both, as the head
                // is seen in both views.
                const bool sideDefect = !headDefect || kind == EPartDefect::kWrongHeadSize;
                // Equality checks both directions: the defect has to show in its own view and must
                // leave the other one untouched.
                EXPECT_EQ(headChanged > 0, headDefect) << what;
                EXPECT_EQ(sideChanged > 0, sideDefect) << what;
                // More than 60 changed pixels in one view, so that a defect cannot pass with a few
                // stray ones.
                EXPECT_GT(std::max(headChanged, sideChanged), 60) << what;
            }
        }
    }
}

// The truth's own numbers follow the defect: filled share, offset, point, diameters.
TEST(SimulatedPart, TruthNumbersFollowTheDefect) {
    // One even and one odd seed, to meet both expectations for the broken pin.
    for (std::uint32_t seed : {2u, 3u}) {
        const SPartTruth good = DrawPartTruth(seed, 4, SPartOptions());
        EXPECT_EQ(good.recessFilledPercent, 0);
        EXPECT_LT(good.recessOffset.px, 1.5);
        EXPECT_NEAR(good.headDiameter.px, 304, 3);
        EXPECT_NEAR(good.totalLength.px, 450, 5);
        EXPECT_GT(good.platingGrey, 170);
        EXPECT_LT(good.platingGrey, 215);

        const SPartTruth plugged = DrawPartTruth(seed, 4, Defective(EPartDefect::kPluggedRecess));
        EXPECT_GT(plugged.recessFilledPercent, 10) << seed;
        EXPECT_LE(plugged.recessFilledPercent, 100) << seed;
        const SPartTruth broken = DrawPartTruth(seed, 4, Defective(EPartDefect::kBrokenPin));
        // A broken pin fills one lobe's share: a sixth of the recess (16.7 percent) for odd seeds
        // and a fifth (20 percent) for even ones.
        EXPECT_NEAR(broken.recessFilledPercent, seed % 2 == 1 ? 100.0 / 6 : 20.0, 6) << seed;
        const SPartTruth off = DrawPartTruth(seed, 4, Defective(EPartDefect::kOffCentreRecess));
        // The 1e-9 allows for rounding, as the offset is worked out from coordinates and may fall
        // a hair outside 6 to 12.
        EXPECT_GE(off.recessOffset.px, 6 - 1e-9);
        EXPECT_LE(off.recessOffset.px, 12 + 1e-9);
        const SPartTruth blunt = DrawPartTruth(seed, 4, Defective(EPartDefect::kMissingTailPoint));
        // Without its point the part ends square, hence length 0 and 90 degrees, while the total
        // length stays. A missing point is therefore not to be found by length.
        EXPECT_EQ(blunt.tailPointLength.px, 0);
        EXPECT_EQ(blunt.tailAngleDeg, 90);
        EXPECT_EQ(blunt.totalLength.px, good.totalLength.px);
        const SPartTruth head = DrawPartTruth(seed, 4, Defective(EPartDefect::kWrongHeadSize));
        EXPECT_GE(std::abs(head.headDiameter.px - good.headDiameter.px), 12 - 1e-9);
        // The diameter seen from above and the width seen from the side are one size and have to
        // change together.
        EXPECT_EQ(head.headWidth.px, head.headDiameter.px);
        const SPartTruth blemish = DrawPartTruth(seed, 4, Defective(EPartDefect::kBlemish));
        EXPECT_NEAR(blemish.platingGrey, good.platingGrey, 0.5); // the spot is not plating
    }
}

TEST(SimulatedPart, NoiseIsSmallCentredAndRepeatable) {
    const cv::Mat flat(480, 640, CV_8UC3, cv::Scalar(100, 100, 100));
    cv::Mat a = flat.clone(), b = flat.clone(), c = flat.clone();
    AddPictureNoise(a, 9);
    AddPictureNoise(b, 9);
    AddPictureNoise(c, 10);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0);
    // No pixel may move by more than 5 levels, so noise cannot pass for an edge.
    EXPECT_LE(cv::norm(a, flat, cv::NORM_INF), 5);
    // Averaged over 307200 pixels random noise nearly cancels, so a shift of 0.05 would mean that
    // the noise is not centred.
    EXPECT_NEAR(cv::mean(a)[0], 100, 0.05);
}

} // namespace
