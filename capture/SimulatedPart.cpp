/*
 * Draws the true dimensions, pose, look and defect of one simulated screw from a seed and a part
 * number, and writes them out as JSON. DrawPartTruth seeds separate random streams per part for
 * the poses, the looks, the dimensions and the defect, so a part can be drawn without its
 * predecessors and one option does not disturb what another stream gives. Pixel values come first,
 * then ApplyDefect may change them, and Complete must run last to derive millimetres, angles and
 * measured areas. Two constant tables tie defects and recess shapes to their names for both
 * printing and parsing.
 */
#include "SimulatedPart.h"
#include "SimulatedPartGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace {

// Radians in one degree: multiply to get radians for cos and sin, divide to turn an atan2 result
// back into degrees.
constexpr double kDegree = 0.017453292519943295;
// The nominal steps to the background, grey levels (SPartOptions::dMinContrast).
constexpr double kHeadRimStep = 43, kSideStep = 154;
// Must equal the angle limit in DrawPose, because DrawPartTruth divides a drawn angle by it to
// rescale the turn.
constexpr double kPoseTurnDeg = 6; // DrawPose's largest turn

struct SDefectName {
    EPartDefect eDefect;
    const char* szName;
};
// The row order is also the order of GetAllDefects, so moving a row changes which defect a given
// seed picks.
const SDefectName kDefectNames[] = {
    {EPartDefect::kNone, "none"},
    {EPartDefect::kPluggedRecess, "plugged-recess"},
    {EPartDefect::kBrokenPin, "broken-pin"},
    {EPartDefect::kOffCentreRecess, "off-centre-recess"},
    {EPartDefect::kBlemish, "blemish"},
    {EPartDefect::kDamagedThread, "damaged-thread"},
    {EPartDefect::kShort, "short"},
    {EPartDefect::kLong, "long"},
    {EPartDefect::kWrongHeadSize, "wrong-head-size"},
    {EPartDefect::kMissingTailPoint, "missing-tail-point"},
};

// dSymmetryDeg is the turn after which the outline looks the same again; in each row it is 360
// divided by nSectors.
struct SRecessName {
    ERecessShape eShape;
    const char* szName;
    double dSymmetryDeg;
    int nSectors;
    double dNominalSizePx;
};
// The first row doubles as the fallback of RecessEntry.
const SRecessName kRecessNames[] = {
    {ERecessShape::kCross, "cross", 90, 4, 140},   {ERecessShape::kHexagon, "hexagon", 60, 6, 94},
    {ERecessShape::kSquare, "square", 90, 4, 100}, {ERecessShape::kStar, "star", 60, 6, 110},
    {ERecessShape::kSlot, "slot", 180, 2, 130},
};

// Returns a reference into the constant table, so it stays valid. A shape without a row gets the
// cross's entry instead of failing.
const SRecessName& RecessEntry(ERecessShape shape) {
    for (const SRecessName& entry : kRecessNames) {
        if (entry.eShape == shape) {
            return entry;
        }
    }
    return kRecessNames[0];
}

// Reduces a name to lower-case letters and digits, so "Off-Centre Recess" and "off-centre-recess"
// both become "offcentrerecess". The unsigned char matters: isalnum and tolower are undefined for
// negative char values.
std::string Letters(const std::string& text) {
    std::string letters;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            letters += static_cast<char>(std::tolower(c));
        }
    }
    return letters;
}

// Scrambles a 64-bit value so that neighbouring inputs, such as parts 4 and 5, give unrelated
// generator seeds. The unsigned arithmetic wraps by design, and changing any constant here changes
// every simulated part.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// The random stream `stream` of part `part` (0-based) of a seed's sequence.
cv::RNG PartStream(std::uint32_t seed, std::int64_t part, std::uint64_t stream) {
    // The shift leaves the low 20 bits free for the stream number, so seed and stream cannot
    // overlap. They are mixed before the part number goes in, which keeps part 1 of one stream
    // apart from part 0 of another.
    return cv::RNG(Mix(Mix((static_cast<std::uint64_t>(seed) << 20) ^ stream) ^
                       static_cast<std::uint64_t>(part)));
}

// The pose of a part in one view: the same stream the scenes have always used, so a default
// sequence keeps its poses.
SPartPose DrawPose(std::uint32_t seed, std::int64_t part, int view) {
    // The low half of the value holds part * 2 + view: part 0 uses 0 and 1, part 1 uses 2 and 3,
    // so the head view and the side view get poses of their own.
    cv::RNG rng(Mix((static_cast<std::uint64_t>(seed) << 32) ^
                    (static_cast<std::uint64_t>(part) * 2 + static_cast<std::uint64_t>(view))));
    // The order dx, dy, angle belongs to the sequence; swapping two draws would change the poses
    // of existing seeds.
    SPartPose pose;
    pose.dxPx = rng.uniform(-12.0, 12.0);
    pose.dyPx = rng.uniform(-10.0, 10.0);
    pose.angleDeg = rng.uniform(-6.0, 6.0);
    return pose;
}

// An option's value when it is a finite number within [low, high]; `off` otherwise.
double InRange(double value, double low, double high, double off) {
    // A value outside the range is not clamped but replaced: a blur of 7 with limits 0 to 5 gives
    // `off`, not 5.
    return std::isfinite(value) && value >= low && value <= high ? value : off;
}

// What the options do to the optics of one part; `rng` is the part's own stream for them.
SPartOptics DrawOptics(const SPartOptions& options, cv::RNG& rng) {
    SPartOptics optics;
    optics.dBlurPx = InRange(options.dBlur, 0, 5, 0);
    optics.dNoiseGrey = InRange(options.dNoise, 0, 50, 0);
    optics.dGradient = InRange(options.dLightGradient, 0, 0.5, 0);
    // All three numbers are drawn even when their effect is off, so switching the gradient or the
    // contrast on leaves the other's draw as it was.
    const double angle = rng.uniform(0.0, 360.0);
    const double head = rng.uniform(0.0, 1.0), side = rng.uniform(0.0, 1.0);
    if (optics.dGradient > 0) {
        optics.dGradientAngleDeg = angle;
    }
    // A zero step leaves both contrast factors at their initial values.
    const double step = InRange(options.dMinContrast, 0, 255, 0);
    if (step > 0) {
        // Maps u from 0..1 onto low..1, where low is the factor that shrinks the nominal step to
        // the wanted minimum. A step of 77 gives low = 77 / 154 = 0.5 for the side, so u = 0.5
        // yields 0.75; for the head 77 / 43 is capped at 1, so its contrast stays full.
        const auto factor = [&](double nominal, double u) {
            const double low = std::min(step / nominal, 1.0);
            return low + (1.0 - low) * u;
        };
        optics.dHeadContrast = factor(kHeadRimStep, head);
        optics.dSideContrast = factor(kSideStep, side);
    }
    return optics;
}

// A normal value about `mean`, kept within three standard deviations. The stream moves on by
// the same draw whatever the deviation, so the spread never changes what comes after.
double Normal(cv::RNG& rng, double mean, double sigma) {
    // With mean 304 and sigma 1 the result lies within 301..307; a sigma of 0 returns the mean
    // exactly.
    return mean + std::clamp(rng.gaussian(1.0), -3.0, 3.0) * sigma;
}

// `pixelSize` is millimetres per pixel: 304 px at 0.02 gives 6.08 mm.
SPartLength Length(double px, double pixelSize) {
    return {px, px * pixelSize};
}

// Compares the area of the intact recess outline with the area still open, both summed as coverage
// over the same window. The window reaches 90 px to each side of the recess centre, so a larger
// recess needs a larger window or both sums lose their edges.
double FilledPercent(const SPartTruth& truth) {
    const cv::Rect region(static_cast<int>(truth.recessCentrePx.x) - 90,
                          static_cast<int>(truth.recessCentrePx.y) - 90, 180, 180);
    const double full = cv::sum(ShapeCoverage(RecessOutline(truth), region))[0];
    // Open = the recess as drawn, less what a plug covers of it.
    const std::vector<Polygon> open = OpenRecess(truth);
    double openArea = cv::sum(ShapeCoverage(open, region))[0];
    const std::vector<Polygon> plug = RecessPatches(truth);
    if (!plug.empty()) {
        // Passing `open` limits the plug's coverage to the open recess, so plug area lying outside
        // it is not subtracted.
        openArea -= cv::sum(ShapeCoverage(plug, region, open))[0];
    }
    // A full area of 10000 with 7500 open gives 25 percent. An empty outline gives 0 rather than a
    // division by zero, and an open area slightly above the full one is also held at 0.
    return full > 0 ? std::max(0.0, 100.0 * (full - openArea) / full) : 0.0;
}

// Measures the mean grey of the plain head surface in the rendered head view: a disc of 0.8 times
// the head radius, less the recess and any blemish. It renders the part, so the truth must already
// hold its final pixel values.
double PlatingGrey(const SPartTruth& truth) {
    cv::Mat view, grey;
    RenderHeadView(truth, view);
    cv::cvtColor(view, grey, cv::COLOR_BGR2GRAY);
    cv::Mat surface(view.size(), CV_8U, cv::Scalar(0));
    // OpenCV takes these points as integers with 4 fractional bits (the shift argument 4 below),
    // hence the factor 16: 121.6 px becomes 1946 sixteenths.
    const auto toPoints = [](const Polygon& polygon) {
        std::vector<cv::Point> points;
        for (const cv::Point2d& p : polygon) {
            points.emplace_back(static_cast<int>(std::lround(p.x * 16)),
                                static_cast<int>(std::lround(p.y * 16)));
        }
        return points;
    };
    cv::circle(surface,
               cv::Point(static_cast<int>(std::lround(truth.headCentrePx.x * 16)),
                         static_cast<int>(std::lround(truth.headCentrePx.y * 16))),
               static_cast<int>(std::lround(0.8 * truth.headDiameter.px / 2 * 16)), cv::Scalar(255),
               cv::FILLED, cv::LINE_8, 4);
    cv::Mat excluded(view.size(), CV_8U, cv::Scalar(0));
    // One fillPoly call per polygon makes the mask their union; several contours in one call would
    // leave overlapping parts unfilled.
    for (const Polygon& polygon : RecessOutline(truth)) {
        cv::fillPoly(excluded, std::vector<std::vector<cv::Point>>{toPoints(polygon)},
                     cv::Scalar(255), cv::LINE_8, 4);
    }
    // A radius of 0 means the part has no blemish.
    if (truth.blemishRadiusPx > 0) {
        cv::circle(excluded,
                   cv::Point(static_cast<int>(std::lround(truth.blemishCentrePx.x * 16)),
                             static_cast<int>(std::lround(truth.blemishCentrePx.y * 16))),
                   static_cast<int>(std::lround(truth.blemishRadiusPx * 16)), cv::Scalar(255),
                   cv::FILLED, cv::LINE_8, 4);
    }
    // Grows the excluded area by 4 px all round, so blended edge pixels of the recess or blemish
    // do not shift the mean.
    cv::dilate(excluded, excluded, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
    surface &= ~excluded;
    return cv::mean(grey, surface)[0];
}

// Applies the defect's change to a good part's truth; `rng` is the part's defect stream.
void ApplyDefect(SPartTruth& truth, cv::RNG& rng) {
    // Needs the good dimensions to be drawn already, and changes pixel values only; Complete has
    // to follow to bring the millimetres and derived lengths into line.
    const double headRadius = truth.headDiameter.px / 2;
    switch (truth.eDefect) {
    case EPartDefect::kNone:
        break;
    case EPartDefect::kPluggedRecess:
        // The plug covers 35 to 70 percent of half the recess size: 24.5 to 49 px for a 140 px
        // cross.
        truth.plugRadiusPx = truth.recessSize.px / 2 * rng.uniform(0.35, 0.7);
        break;
    case EPartDefect::kBrokenPin:
        // The integer form of uniform excludes its upper bound, so a cross gives an arm from 0 to
        // 3.
        truth.nBrokenArm = rng.uniform(0, GetRecessSectors(truth.eRecess));
        break;
    case EPartDefect::kOffCentreRecess: {
        const double distance = rng.uniform(6.0, 12.0);
        const double angle = rng.uniform(0.0, 360.0) * kDegree;
        // Measured from the head centre, replacing the small offset drawn for the good part, so
        // the total offset is 6 to 12 px.
        truth.recessCentrePx = truth.headCentrePx +
                               cv::Point2d(distance * std::cos(angle), distance * std::sin(angle));
        break;
    }
    case EPartDefect::kBlemish: {
        truth.blemishRadiusPx = rng.uniform(5.0, 8.0);
        truth.blemishGrey = rng.uniform(0, 2) == 0 ? 40 : 245;
        // Between the recess and the rim, clear of both.
        const double inner = truth.recessSize.px / 2 * 1.02 + truth.blemishRadiusPx + 8;
        // For a 140 px cross, a 304 px head and a 5 px blemish the distance runs from 70 * 1.02 +
        // 5 + 8 = 84.4 to 0.75 * 152 = 114. With a large recess `inner` can exceed `outer`; the
        // std::max below then collapses the range to `inner`, keeping the blemish clear of the
        // recess.
        const double outer = 0.75 * headRadius;
        const double distance = rng.uniform(inner, std::max(inner, outer));
        const double angle = rng.uniform(0.0, 360.0) * kDegree;
        truth.blemishCentrePx = truth.recessCentrePx +
                                cv::Point2d(distance * std::cos(angle), distance * std::sin(angle));
        break;
    }
    case EPartDefect::kDamagedThread: {
        truth.nDamagedSide = rng.uniform(0, 2) == 0 ? -1 : 1;
        // Gives 2 or 3 crests, as the upper bound is excluded.
        truth.nDamagedCrests = rng.uniform(2, 4);
        // Nominally 350 - 12 - 50 - 25 = 263 px of thread, which holds 10 whole pitches of 25 px.
        // With 3 damaged crests the first is then drawn from 1 to 6, so the last is at most 8. The
        // std::max keeps the range from being empty on a very short thread.
        const double threadLength = truth.underHeadLength.px - truth.threadStart.px -
                                    truth.tailPointLength.px - truth.threadPitch.px;
        const int crests = static_cast<int>(threadLength / truth.threadPitch.px);
        truth.nDamagedFirstCrest = rng.uniform(1, std::max(2, crests - truth.nDamagedCrests));
        break;
    }
    case EPartDefect::kShort:
    case EPartDefect::kLong: {
        // Only the length under the head changes, by 25 to 50 px; Complete carries the change into
        // the total length.
        const double change = rng.uniform(25.0, 50.0);
        truth.underHeadLength.px += truth.eDefect == EPartDefect::kLong ? change : -change;
        break;
    }
    case EPartDefect::kWrongHeadSize: {
        const double change = rng.uniform(12.0, 25.0);
        // The change goes either way, so a nominal 304 px head ends up between 279 and 329 px.
        truth.headDiameter.px += rng.uniform(0, 2) == 0 ? -change : change;
        truth.headWidth.px = truth.headDiameter.px;
        break;
    }
    case EPartDefect::kMissingTailPoint:
        // With no point left, the tip takes the full minor diameter, so the screw ends flat;
        // Complete then reports a tail angle of 90 degrees.
        truth.tailPointLength.px = 0;
        truth.tailTipWidth.px = truth.threadMinor.px;
        break;
    }
}

// Fills in the mm values, the derived lengths and the measured areas once the pixel values
// are final.
void Complete(SPartTruth& truth) {
    const double s = truth.dPixelSize;
    // The two derived pixel lengths come before the loop, which gives them their millimetres too:
    // nominally 100 + 350 = 450 px in total.
    truth.headWidth.px = truth.headDiameter.px;
    truth.totalLength.px = truth.headHeight.px + truth.underHeadLength.px;
    // Recomputes each listed length from its pixel value, replacing whatever mm value it held. A
    // new SPartLength field has to be added to this list, or its mm value is never filled in.
    for (SPartLength* length :
         {&truth.headDiameter, &truth.headRoundness, &truth.recessSize, &truth.headHeight,
          &truth.headWidth, &truth.underHeadLength, &truth.totalLength, &truth.threadMajor,
          &truth.threadMinor, &truth.threadPitch, &truth.threadStart, &truth.tailPointLength,
          &truth.tailTipWidth}) {
        *length = Length(length->px, s);
    }
    truth.recessOffset = Length(cv::norm(truth.recessCentrePx - truth.headCentrePx), s);
    // The angle between the tail's flank and the screw axis. Nominally (120 - 30) / 2 = 45 px over
    // 50 px, about 42 degrees.
    truth.tailAngleDeg = truth.tailPointLength.px > 0
                             ? std::atan2((truth.threadMinor.px - truth.tailTipWidth.px) / 2,
                                          truth.tailPointLength.px) /
                                   kDegree
                             : 90.0;
    const CPartPlacement side = SidePlacement(truth);
    truth.headTopPx = side.Map(-kSideReferenceX, kSideAxisY);
    truth.axisAngleDeg = side.MapAngleDeg(0);
    // These two measure drawn shapes, so they come after the dimensions and any defect are
    // settled.
    truth.recessFilledPercent = FilledPercent(truth);
    truth.platingGrey = PlatingGrey(truth);
}

} // namespace

const char* GetDefectName(EPartDefect defect) {
    for (const SDefectName& entry : kDefectNames) {
        if (entry.eDefect == defect) {
            return entry.szName;
        }
    }
    return "none";
}

// Ignores case, spaces and punctuation. Returns nullopt for an unknown name or one without letters
// or digits, while "none" is a valid name that gives kNone.
std::optional<EPartDefect> ParseDefectName(const std::string& name) {
    const std::string letters = Letters(name);
    if (letters.empty()) {
        return std::nullopt;
    }
    // Accepts the spelling "center" as well; the table holds only "centre".
    if (letters == "offcenterrecess") {
        return EPartDefect::kOffCentreRecess;
    }
    for (const SDefectName& entry : kDefectNames) {
        if (Letters(entry.szName) == letters) {
            return entry.eDefect;
        }
    }
    return std::nullopt;
}

const char* GetRecessName(ERecessShape shape) {
    return RecessEntry(shape).szName;
}

std::optional<ERecessShape> ParseRecessName(const std::string& name) {
    const std::string letters = Letters(name);
    for (const SRecessName& entry : kRecessNames) {
        // Only the input goes through Letters here, so table names must be plain lower-case
        // letters or digits; a hyphenated one would never match.
        if (!letters.empty() && entry.szName == letters) {
            return entry.eShape;
        }
    }
    return std::nullopt;
}

double GetRecessSymmetryDeg(ERecessShape shape) {
    return RecessEntry(shape).dSymmetryDeg;
}

int GetRecessSectors(ERecessShape shape) {
    return RecessEntry(shape).nSectors;
}

// Built once, on the first call, from the name table without kNone; later calls return the same
// vector.
const std::vector<EPartDefect>& GetAllDefects() {
    static const std::vector<EPartDefect> all = [] {
        std::vector<EPartDefect> kinds;
        for (const SDefectName& entry : kDefectNames) {
            if (entry.eDefect != EPartDefect::kNone) {
                kinds.push_back(entry.eDefect);
            }
        }
        return kinds;
    }();
    return all;
}

SPartTruth DrawPartTruth(std::uint32_t seed, std::int64_t number, const SPartOptions& options) {
    SPartTruth truth;
    truth.nSeed = seed;
    // Part numbers start at 1 and anything lower counts as part 1; the random streams use the
    // 0-based index.
    truth.nNumber = std::max<std::int64_t>(number, 1);
    const std::int64_t part = truth.nNumber - 1;
    truth.dPixelSize =
        std::isfinite(options.dPixelSize) && options.dPixelSize > 0 ? options.dPixelSize : 0.02;
    truth.headPose = DrawPose(seed, part, 0);
    truth.sidePose = DrawPose(seed, part, 1);
    const double headTurn = InRange(options.dHeadTurnDeg, 0, kPoseTurnDeg, kPoseTurnDeg);
    const double sideTurn = InRange(options.dSideTurnDeg, 0, kPoseTurnDeg, kPoseTurnDeg);
    // Scales the drawn angle instead of drawing again: 4.5 degrees with a limit of 2 becomes 1.5.
    // At the full limit the step is skipped, so default poses stay exactly as drawn. An invalid
    // limit counts as the full one.
    if (headTurn != kPoseTurnDeg) {
        truth.headPose.angleDeg = truth.headPose.angleDeg / kPoseTurnDeg * headTurn;
    }
    if (sideTurn != kPoseTurnDeg) {
        truth.sidePose.angleDeg = truth.sidePose.angleDeg / kPoseTurnDeg * sideTurn;
    }
    // Without a chosen shape, odd seeds give a hexagon and even seeds a cross.
    truth.eRecess = options.recess  ? *options.recess
                    : seed % 2 == 1 ? ERecessShape::kHexagon
                                    : ERecessShape::kCross;
    // Turn and optics come from a stream of their own, so they never move a dimension.
    cv::RNG looks = PartStream(seed, part, 3);
    // Drawn even when the free turn is off, so the optics drawn next from this stream do not
    // depend on that option.
    const double turnDraw = looks.uniform(0.0, 1.0);
    const double fixedTurn =
        std::isfinite(options.dRecessTurnDeg) ? std::fmod(options.dRecessTurnDeg, 360.0) : 0.0;
    // The free part stays within one symmetry step, 0 to 90 degrees for a cross, since a larger
    // turn would only repeat the same picture.
    truth.recessTurnDeg =
        fixedTurn +
        (options.bRecessTurnFree ? turnDraw * GetRecessSymmetryDeg(truth.eRecess) : 0.0);
    truth.optics = DrawOptics(options, looks);

    // A good part: every dimension about the nominal screw.
    cv::RNG rng = PartStream(seed, part, 1);
    const CPartPlacement head = HeadPlacement(truth);
    truth.headCentrePx = head.Map(0, 0);
    // Scales the standard deviations below; 0 makes every Normal dimension exactly nominal.
    const double spread =
        std::isfinite(options.dSpread) ? std::clamp(options.dSpread, 0.0, 10.0) : 0.0;
    // The draws from here on share one stream, so adding, removing or reordering one changes the
    // later dimensions of every seed. New draws belong at the end or in a stream of their own.
    truth.headDiameter.px = Normal(rng, 304, 1.0 * spread);
    // A spread above 1 does not raise this any further; it stays below 0.8 px.
    truth.headRoundness.px = rng.uniform(0.0, 0.8) * std::min(spread, 1.0);
    truth.headOvalAngleDeg = head.MapAngleDeg(rng.uniform(0.0, 180.0));
    truth.recessSize.px = Normal(rng, RecessEntry(truth.eRecess).dNominalSizePx, 0.8 * spread);
    // The offset is drawn in the head's own coordinates and mapped into the picture, so it moves
    // and turns with the head pose.
    const double ox = Normal(rng, 0, 0.35 * spread), oy = Normal(rng, 0, 0.35 * spread);
    truth.recessCentrePx = head.Map(ox, oy);
    truth.platingLevel = Normal(rng, 1.0, 0.015 * spread);
    truth.headHeight.px = Normal(rng, 100, 0.75 * spread);
    truth.underHeadLength.px = Normal(rng, 350, 1.0 * spread);
    truth.threadMajor.px = Normal(rng, 150, 0.6 * spread);
    truth.threadPitch.px = Normal(rng, 25, 0.08 * spread);
    // Derived, not drawn: nominally 150 - 1.2 * 25 = 120 px.
    truth.threadMinor.px = truth.threadMajor.px - 1.2 * truth.threadPitch.px;
    truth.threadStart.px = Normal(rng, 12, 0.5 * spread);
    truth.tailPointLength.px = Normal(rng, 50, 1.0 * spread);
    truth.tailTipWidth.px = Normal(rng, 30, 0.5 * spread);
    truth.headDiameter.px = std::max(truth.headDiameter.px, truth.headRoundness.px + 1);

    // The defect comes from a stream of its own, so the rate never moves a good dimension.
    cv::RNG defects = PartStream(seed, part, 2);
    const double rate =
        std::isfinite(options.dDefectRate) ? std::clamp(options.dDefectRate, 0.0, 1.0) : 0.0;
    std::vector<EPartDefect> kinds;
    // Repeated kinds are dropped, so naming one twice does not make it more likely. A list that is
    // empty or holds only kNone means all kinds.
    for (EPartDefect kind : options.defectKinds) {
        if (kind != EPartDefect::kNone &&
            std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            kinds.push_back(kind);
        }
    }
    if (kinds.empty()) {
        kinds = GetAllDefects();
    }
    // Both numbers are drawn before the rate is looked at, so raising the rate only adds defective
    // parts: a draw of 0.3 is good at rate 0.2 and defective at 0.5, and parts defective at both
    // rates keep the same defect.
    const double draw = defects.uniform(0.0, 1.0);
    const int pick = defects.uniform(0, static_cast<int>(kinds.size()));
    if (draw < rate) {
        truth.eDefect = kinds[static_cast<std::size_t>(pick)];
        ApplyDefect(truth, defects);
    }
    Complete(truth);
    return truth;
}

namespace {

// Starts with a comma, as the other Append helpers do, so the object must already hold a member.
void AppendLength(std::string& json, const char* name, const SPartLength& length) {
    char text[160];
    std::snprintf(text, sizeof(text), ",\"%s\":{\"px\":%.4f,\"mm\":%.5f}", name, length.px,
                  length.mm);
    json += text;
}

// `format` goes straight to snprintf and must contain exactly one conversion for a double.
void AppendNumber(std::string& json, const char* name, double value, const char* format) {
    char number[64];
    std::snprintf(number, sizeof(number), format, value);
    json += ",\"";
    json += name;
    json += "\":";
    json += number;
}

void AppendPose(std::string& json, const char* name, const SPartPose& pose) {
    char text[160];
    std::snprintf(text, sizeof(text), ",\"%s\":{\"dx\":%.4f,\"dy\":%.4f,\"angle\":%.4f}", name,
                  pose.dxPx, pose.dyPx, pose.angleDeg);
    json += text;
}

void AppendPoint(std::string& json, const char* name, const cv::Point2d& point) {
    char text[128];
    std::snprintf(text, sizeof(text), ",\"%s\":[%.4f,%.4f]", name, point.x, point.y);
    json += text;
}

} // namespace

// Builds a single line of JSON, opening with the part number so that each later member can lead
// with its comma. Names come from the constant tables and need no escaping.
std::string FormatTruthJson(const SPartTruth& truth, std::int64_t firstFrame) {
    std::string json = "{\"part\":" + std::to_string(truth.nNumber) +
                       ",\"frame\":" + std::to_string(firstFrame) +
                       ",\"seed\":" + std::to_string(truth.nSeed) + ",\"defect\":\"" +
                       GetDefectName(truth.eDefect) + "\"";
    AppendNumber(json, "pixelSize", truth.dPixelSize, "%.6g");
    json += std::string(",\"recess\":\"") + GetRecessName(truth.eRecess) + "\"";
    // Optional members such as this one, the blemish, the damaged crests and the optics are left
    // out when they do not apply, so a reader must treat an absent one as no effect.
    if (truth.recessTurnDeg != 0) {
        AppendNumber(json, "recessTurn", truth.recessTurnDeg, "%.4f");
    }
    AppendPose(json, "headPose", truth.headPose);
    AppendPoint(json, "headCentre", truth.headCentrePx);
    AppendLength(json, "headDiameter", truth.headDiameter);
    AppendLength(json, "headRoundness", truth.headRoundness);
    AppendLength(json, "recessSize", truth.recessSize);
    AppendPoint(json, "recessCentre", truth.recessCentrePx);
    AppendLength(json, "recessOffset", truth.recessOffset);
    AppendNumber(json, "recessFilledPercent", truth.recessFilledPercent, "%.3f");
    AppendNumber(json, "platingGrey", truth.platingGrey, "%.3f");
    if (truth.blemishRadiusPx > 0) {
        AppendPoint(json, "blemishCentre", truth.blemishCentrePx);
        AppendNumber(json, "blemishRadius", truth.blemishRadiusPx, "%.4f");
    }
    AppendPose(json, "sidePose", truth.sidePose);
    AppendPoint(json, "headTop", truth.headTopPx);
    AppendNumber(json, "axisAngle", truth.axisAngleDeg, "%.4f");
    AppendLength(json, "headHeight", truth.headHeight);
    AppendLength(json, "headWidth", truth.headWidth);
    AppendLength(json, "underHeadLength", truth.underHeadLength);
    AppendLength(json, "totalLength", truth.totalLength);
    AppendLength(json, "threadMajor", truth.threadMajor);
    AppendLength(json, "threadMinor", truth.threadMinor);
    AppendLength(json, "threadPitch", truth.threadPitch);
    AppendLength(json, "tailPointLength", truth.tailPointLength);
    AppendLength(json, "tailTipWidth", truth.tailTipWidth);
    AppendNumber(json, "tailAngle", truth.tailAngleDeg, "%.3f");
    if (truth.nDamagedCrests > 0) {
        json += ",\"damagedCrests\":{\"side\":" + std::to_string(truth.nDamagedSide) +
                ",\"first\":" + std::to_string(truth.nDamagedFirstCrest) +
                ",\"count\":" + std::to_string(truth.nDamagedCrests) + "}";
    }
    const SPartOptics& optics = truth.optics;
    // A contrast factor of 1 means unchanged, so one setting away from neutral is enough to write
    // the whole optics object.
    if (optics.dBlurPx > 0 || optics.dNoiseGrey > 0 || optics.dGradient > 0 ||
        optics.dHeadContrast != 1 || optics.dSideContrast != 1) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      ",\"optics\":{\"blur\":%.4g,\"noise\":%.4g,\"gradient\":%.4g,"
                      "\"gradientAngle\":%.3f,\"headContrast\":%.4f,\"sideContrast\":%.4f}",
                      optics.dBlurPx, optics.dNoiseGrey, optics.dGradient, optics.dGradientAngleDeg,
                      optics.dHeadContrast, optics.dSideContrast);
        json += text;
    }
    json += "}";
    return json;
}
