// The simulated parts' optics (blur, light, contrast, noise), recess shapes and turns: they
// change the pictures as said and never a true dimension.
#include "SimulatedPart.h"
#include "SimulatedScene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kDegree = CV_PI / 180;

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

cv::Mat Grey(const cv::Mat& view) {
    cv::Mat grey;
    cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

SPartOptions Optics(double blur, double noise, double gradient, double contrast) {
    SPartOptions options;
    options.dBlur = blur;
    options.dNoise = noise;
    options.dLightGradient = gradient;
    options.dMinContrast = contrast;
    return options;
}

// Every true dimension and place of two truths is the same.
void ExpectSameGeometry(const SPartTruth& a, const SPartTruth& b) {
    EXPECT_EQ(a.headPose.angleDeg, b.headPose.angleDeg);
    EXPECT_EQ(a.sidePose.angleDeg, b.sidePose.angleDeg);
    EXPECT_EQ(a.headCentrePx, b.headCentrePx);
    EXPECT_EQ(a.recessCentrePx, b.recessCentrePx);
    EXPECT_EQ(a.recessTurnDeg, b.recessTurnDeg);
    EXPECT_EQ(a.eDefect, b.eDefect);
    for (auto length :
         {&SPartTruth::headDiameter, &SPartTruth::headRoundness, &SPartTruth::recessSize,
          &SPartTruth::headHeight, &SPartTruth::underHeadLength, &SPartTruth::threadMajor,
          &SPartTruth::threadPitch, &SPartTruth::tailPointLength}) {
        EXPECT_EQ((a.*length).px, (b.*length).px);
    }
    EXPECT_NEAR(a.recessFilledPercent, b.recessFilledPercent, 1e-9);
}

TEST(SimulatedOptics, OpticsChangeNoDimensionAndDefaultsChangeNoPixel) {
    const SPartOptions plain;
    const SPartOptions optics[] = {Optics(1.8, 8, 0.2, 40), Optics(1.0, 3, 0, 0),
                                   Optics(0, 0, 0.2, 0)};
    for (std::uint32_t seed : {1u, 2u}) {
        for (std::int64_t number : {1, 6}) {
            const SPartTruth base = DrawPartTruth(seed, number, plain);
            for (const SPartOptions& o : optics) {
                ExpectSameGeometry(DrawPartTruth(seed, number, o), base);
            }
            // Every option at its default value draws today's pixels, bit for bit.
            SPartOptions defaults = plain;
            defaults.dHeadTurnDeg = 6;
            defaults.dRecessTurnDeg = 0;
            const SPartTruth same = DrawPartTruth(seed, number, defaults);
            EXPECT_EQ(cv::norm(Head(same), Head(base), cv::NORM_INF), 0);
            EXPECT_EQ(cv::norm(Side(same), Side(base), cv::NORM_INF), 0);
            EXPECT_EQ(FormatTruthJson(same, 0), FormatTruthJson(base, 0));
        }
    }
    // Values out of range count as off.
    const SPartTruth off = DrawPartTruth(3, 1, Optics(-1, NAN, 7, -5));
    EXPECT_EQ(off.optics.dBlurPx, 0);
    EXPECT_EQ(off.optics.dNoiseGrey, 0);
    EXPECT_EQ(off.optics.dGradient, 0);
    EXPECT_EQ(off.optics.dHeadContrast, 1);
}

// Blur spreads an edge but keeps its place: a profile across a straight edge sums to the same
// covered length, sharp or blurred.
TEST(SimulatedOptics, BlurKeepsStraightEdgesWhereTheTruthSays) {
    for (double blur : {0.0, 1.0, 1.8, 3.0}) {
        SPartTruth truth = DrawPartTruth(2, 2, Optics(blur, 0, 0, 0));
        truth.sidePose = SPartPose(); // at rest: the top face along a column at x = 95
        truth.headTopPx = {95, 250};
        const cv::Mat side = Side(truth);
        const auto coverage = [&](int x, int y) {
            return (218.0 - side.at<cv::Vec3b>(y, x)[1]) / (218.0 - 60.0);
        };
        double topFace = 0, width = 0;
        for (int x = 60; x <= 120; ++x) {
            topFace += coverage(x, 250);
        }
        for (int y = 60; y < 445; ++y) {
            width += coverage(145, y);
        }
        EXPECT_NEAR(120.5 - topFace, 95.0, 0.06) << blur;
        EXPECT_NEAR(width, truth.headWidth.px, 0.1) << blur;
        // The blur widens the edge: from 10 % to 90 % about 2.56 sigma (one pixel when sharp).
        int ramp = 0;
        for (int x = 80; x <= 110; ++x) {
            const double c = coverage(x, 250);
            ramp += c > 0.1 && c < 0.9;
        }
        EXPECT_NEAR(ramp, std::max(1.0, 2.56 * blur), 1.5) << blur;
    }
}

// The light: each pixel is the unlit one times 1 + gradient x (its reach along the direction,
// -1 at one edge of the frame, +1 at the other); contrast pulls the part towards its
// background by the truth's factor.
TEST(SimulatedOptics, LightAndContrastScaleThePixelsAsTheTruthSays) {
    for (std::int64_t number = 1; number <= 4; ++number) {
        const SPartTruth plain = DrawPartTruth(5, number, SPartOptions());
        const SPartTruth lit = DrawPartTruth(5, number, Optics(0, 0, 0.2, 0));
        ASSERT_EQ(lit.optics.dGradient, 0.2);
        const double a = lit.optics.dGradientAngleDeg * kDegree;
        const double reach = std::abs(std::cos(a)) * 319.5 + std::abs(std::sin(a)) * 239.5;
        const cv::Mat g0 = Head(plain), g1 = Head(lit);
        double worst = 0;
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 7) {
                const double light =
                    1 + 0.2 * ((x - 319.5) * std::cos(a) + (y - 239.5) * std::sin(a)) / reach;
                const double want = std::min(255.0, g0.at<cv::Vec3b>(y, x)[1] * light);
                worst = std::max(worst, std::abs(g1.at<cv::Vec3b>(y, x)[1] - want));
            }
        }
        EXPECT_LE(worst, 1.3) << number; // two roundings of half a level, one scaled

        const SPartTruth low = DrawPartTruth(5, number, Optics(0, 0, 0, 40));
        EXPECT_GE(low.optics.dHeadContrast, 40.0 / 43 - 1e-12);
        EXPECT_LE(low.optics.dHeadContrast, 1.0);
        EXPECT_GE(low.optics.dSideContrast, 40.0 / 154 - 1e-12);
        EXPECT_LE(low.optics.dSideContrast, 1.0);
        // Inside the silhouette (the head, away from its edges) and outside it.
        const cv::Point inside(
            cvRound(low.headTopPx.x + 50 * std::cos(low.axisAngleDeg * kDegree)),
            cvRound(low.headTopPx.y + 50 * std::sin(low.axisAngleDeg * kDegree)));
        const cv::Mat side = Side(low);
        EXPECT_NEAR(side.at<cv::Vec3b>(inside)[1], 218 - low.optics.dSideContrast * (218 - 60), 1);
        EXPECT_EQ(side.at<cv::Vec3b>(470, 630)[1], 218);
        // The truth's plating grey is that of the picture drawn.
        EXPECT_LT(low.platingGrey, plain.platingGrey + 0.5);
    }
    // Spread over parts: the lowest steps come near the asked one.
    double lowest = 1;
    for (std::int64_t number = 1; number <= 60; ++number) {
        lowest =
            std::min(lowest, DrawPartTruth(5, number, Optics(0, 0, 0, 40)).optics.dSideContrast);
    }
    EXPECT_LT(lowest, 40.0 / 154 + 0.05);
}

TEST(SimulatedOptics, GaussianNoiseHasItsSigmaInGreyAndRepeats) {
    const cv::Mat flat(480, 640, CV_8UC3, cv::Scalar(100, 110, 120));
    for (double sigma : {3.0, 8.0}) {
        cv::Mat a = flat.clone(), b = flat.clone(), c = flat.clone();
        AddPictureNoise(a, 9, sigma);
        AddPictureNoise(b, 9, sigma);
        AddPictureNoise(c, 10, sigma);
        EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
        EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0);
        cv::Mat diff;
        cv::subtract(Grey(a), Grey(flat), diff, cv::noArray(), CV_32F);
        cv::Scalar mean, deviation;
        cv::meanStdDev(diff, mean, deviation);
        EXPECT_NEAR(mean[0], 0, 0.05) << sigma;
        EXPECT_NEAR(deviation[0], std::sqrt(sigma * sigma + 1.0 / 12), 0.1) << sigma;
        // One value for the three channels of a pixel.
        cv::Mat channels[3];
        cv::split(a, channels);
        double low = 0, high = 0;
        cv::minMaxLoc(cv::Mat(channels[2] - channels[0]), &low, &high);
        EXPECT_EQ(low, 20);
        EXPECT_EQ(high, 20);
    }

    // The simulated camera's frames carry the same noise about the part's picture.
    SPartOptions options = NominalParts();
    options.dNoise = 8;
    CSimulatedScene scene(ESceneKind::kThreadSide, 4, cv::Size(640, 480), options);
    const cv::Mat frame = scene.Render(3);
    const cv::Rect below(0, 60, 640, 420); // clear of the banner
    cv::Mat diff;
    cv::subtract(Grey(frame)(below), Grey(Side(scene.GetRenderedTruth()))(below), diff,
                 cv::noArray(), CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(diff, mean, deviation);
    EXPECT_NEAR(deviation[0], 8.0, 0.3);
    EXPECT_NEAR(mean[0], 0, 0.1);
}

// Grey of the head view at a point given from the recess centre, along `angleDeg`
// (counter-clockwise as seen) at `distance`.
int GreyAt(const cv::Mat& grey, const SPartTruth& t, double angleDeg, double distance) {
    const double a = angleDeg * kDegree;
    return grey.at<unsigned char>(cv::Point(cvRound(t.recessCentrePx.x + distance * std::cos(a)),
                                            cvRound(t.recessCentrePx.y - distance * std::sin(a))));
}

TEST(SimulatedOptics, EveryRecessShapeTurnsOverItsSymmetryAsTheTruthSays) {
    struct SCase {
        ERecessShape eShape;
        double dArmReach; // share of half the size where an arm (corner, point) is sure dark
    } cases[] = {{ERecessShape::kCross, 0.8},
                 {ERecessShape::kHexagon, 0.8},
                 {ERecessShape::kSquare, 0.8},
                 {ERecessShape::kStar, 0.85},
                 {ERecessShape::kSlot, 0.85}};
    for (const SCase& c : cases) {
        const char* name = GetRecessName(c.eShape);
        EXPECT_EQ(ParseRecessName(name), c.eShape);
        const double symmetry = GetRecessSymmetryDeg(c.eShape);
        SPartOptions options;
        options.recess = c.eShape;
        options.bRecessTurnFree = true;
        for (std::int64_t number = 1; number <= 6; ++number) {
            const SPartTruth t = DrawPartTruth(7, number, options);
            EXPECT_EQ(t.eRecess, c.eShape);
            EXPECT_GE(t.recessTurnDeg, 0);
            EXPECT_LT(t.recessTurnDeg, symmetry);
            EXPECT_EQ(t.recessFilledPercent, 0) << name;
            const cv::Mat grey = Grey(Head(t));
            const double half = t.recessSize.px / 2;
            const double arm0 = t.headPose.angleDeg + t.recessTurnDeg;
            // Arm 0 is dark where the truth says; the head surface is bright beyond its tip and
            // half way between two arms (a hexagon's or square's side dips in less).
            EXPECT_LT(GreyAt(grey, t, arm0, c.dArmReach * half), 60) << name << " " << number;
            EXPECT_GT(GreyAt(grey, t, arm0, half + 4), 100) << name << " " << number;
            if (c.eShape != ERecessShape::kHexagon && c.eShape != ERecessShape::kSquare) {
                EXPECT_GT(GreyAt(grey, t, arm0 + symmetry / 2, 0.9 * half), 100) << name;
            }
        }
        // Turned by its symmetry the recess draws the same picture (to rounding), turned by
        // half of it another one.
        options.bRecessTurnFree = false;
        options.dRecessTurnDeg = 13;
        const cv::Mat a = Head(DrawPartTruth(7, 1, options));
        options.dRecessTurnDeg = 13 + symmetry;
        const cv::Mat b = Head(DrawPartTruth(7, 1, options));
        options.dRecessTurnDeg = 13 + symmetry / 2;
        const cv::Mat other = Head(DrawPartTruth(7, 1, options));
        EXPECT_LE(cv::norm(a, b, cv::NORM_INF), 1) << name;
        EXPECT_GT(cv::norm(a, other, cv::NORM_INF), 50) << name;

        // A broken pin takes one of its arms, sectors or halves.
        SPartOptions broken = options;
        broken.dDefectRate = 1;
        broken.defectKinds = {EPartDefect::kBrokenPin};
        for (std::int64_t number = 1; number <= 8; ++number) {
            const SPartTruth t = DrawPartTruth(7, number, broken);
            EXPECT_GE(t.nBrokenArm, 0);
            EXPECT_LT(t.nBrokenArm, GetRecessSectors(c.eShape));
            EXPECT_GT(t.recessFilledPercent, 100.0 / GetRecessSectors(c.eShape) * 0.6) << name;
            // Arms, points and halves k follow clockwise as seen; sectors lie between corners.
            const double middle =
                c.eShape == ERecessShape::kHexagon || c.eShape == ERecessShape::kSquare ? 0.5 : 0.0;
            const double gone =
                t.headPose.angleDeg + t.recessTurnDeg - (t.nBrokenArm + middle) * symmetry;
            EXPECT_GT(GreyAt(Grey(Head(t)), t, gone, 0.6 * t.recessSize.px / 2), 100)
                << name << " arm " << t.nBrokenArm;
        }
    }
    EXPECT_EQ(ParseRecessName("Hexagon"), ERecessShape::kHexagon);
    EXPECT_FALSE(ParseRecessName("triangle"));
}

TEST(SimulatedOptics, TurnLimitsKeepThePosesAndScaleOnlyTheirTurn) {
    for (double turn : {0.0, 0.5, 3.0}) {
        SPartOptions options;
        options.dHeadTurnDeg = turn;
        options.dSideTurnDeg = turn;
        for (std::int64_t number = 1; number <= 20; ++number) {
            const SPartTruth base = DrawPartTruth(8, number, SPartOptions());
            const SPartTruth t = DrawPartTruth(8, number, options);
            EXPECT_EQ(t.sidePose.dxPx, base.sidePose.dxPx);
            EXPECT_EQ(t.headPose.dyPx, base.headPose.dyPx);
            EXPECT_NEAR(t.sidePose.angleDeg, base.sidePose.angleDeg * turn / 6, 1e-12);
            EXPECT_LE(std::abs(t.axisAngleDeg), turn + 1e-12);
            EXPECT_EQ(t.headDiameter.px, base.headDiameter.px);
            if (turn == 0) {
                EXPECT_EQ(t.axisAngleDeg, 0);
                EXPECT_NEAR(t.headTopPx.y, 250 + t.sidePose.dyPx, 1e-9);
            }
        }
    }
}

} // namespace
