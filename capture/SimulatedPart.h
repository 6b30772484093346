#pragma once
// Simulated screws whose true dimensions are known: the truth of part number n of a seed's
// sequence (drawn around a nominal screw, some parts carrying a defect) and the two pictures
// the station's cameras take of it. Pure OpenCV; everything here is deterministic: the same
// seed, number and options give the same truth and the same pixels on every run.
//
// Pictures (640 x 480, BGR, noise-free; AddPictureNoise adds the cameras' noise):
//  - Head view (camera 1): the head seen from the top on a dark conveyor, a bright plated dome
//    (rings brighter towards the top) with a dark recess: a cross for even seeds, a hexagon
//    for odd seeds. At rest the head centre is at (320, 240); a part is shifted by up to
//    +-12 px in x and +-10 px in y and turned by up to +-6 degrees (SPartPose). The nominal
//    head diameter is 304 px (radius 152). Other recess shapes (SPartOptions::recess): a
//    square 100 px across corners, a six-point star 110 px tip to tip, a slot 130 x 24 px. Over all
//    parts (defective ones included) the edge stays within x 142..498, y 64..416 and between 120
//    and 180 px from (320, 240), so a search band of radius 115..185 px about (320, 240) always
//    holds it. The recess (cross 140 px tip to tip, hexagon 94 px across corners) lies within 100
//    px of (320, 240), turned (options) or not.
//  - Side view (camera 2): the whole screw, backlit: a dark silhouette on a bright background,
//    lying along x with the head on the left and the tail on the right. At rest the screw's
//    axis runs along y = 250 and the top face of the head at x = 95; nominally the head is
//    100 px long (its height) and 304 px across (its width), the shank 350 px long to the tail
//    end at x = 545 with a thread of 150 px across the crests and 25 px pitch, ending in a
//    50 px tail point. A part turns about (320, 240) with the same pose ranges. Over all parts
//    (long and short ones and large heads included) the screw stays within x 65..612,
//    y 50..448 (below the "SIMULATED" banner): a head box of x 60..230, y 50..448 and a shank
//    box of x 170..615, y 140..362 always hold the head and the shank with its thread and tail.
//
// Optics and light (SPartOptions, all off by default): the lens's blur, a light gradient across
// the frame and a lower contrast change the pixels (never a true dimension), the sensor's noise
// is added by AddPictureNoise and CSimulatedScene.
//
// Lengths are drawn in pixels; SPartOptions::dPixelSize (mm per pixel) only converts them to
// mm (the nominal head is 6.08 mm across at the default 0.02 mm/px).
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

// The defects a simulated part can carry (one at most).
enum class EPartDefect {
    kNone = 0,
    kPluggedRecess,    // material fills part of the recess
    kBrokenPin,        // the recess is malformed: an arm (cross) or a sector (hexagon) missing
    kOffCentreRecess,  // the recess sits 6..12 px away from the head centre
    kBlemish,          // a dark or bright spot on the head surface
    kDamagedThread,    // two or three crests on one side cut down towards the root
    kShort,            // length under the head 25..50 px short
    kLong,             // length under the head 25..50 px long
    kWrongHeadSize,    // head diameter 12..25 px too small or too large (both views)
    kMissingTailPoint, // the tail ends flat, without its point
};
constexpr int kPartDefectKinds = 9; // the kinds besides kNone

// Setting names: "none", "plugged-recess", "broken-pin", "off-centre-recess", "blemish",
// "damaged-thread", "short", "long", "wrong-head-size", "missing-tail-point".
const char* GetDefectName(EPartDefect defect);
// The defect a name stands for, comparing letters only (case, blanks, '-' and '_' ignored, so
// "Plugged recess", "PluggedRecess" and "plugged-recess" agree; "off-center-recess" is
// accepted too); nullopt for any other text.
std::optional<EPartDefect> ParseDefectName(const std::string& name);
// The nine kinds (without kNone), in the order of the enum.
const std::vector<EPartDefect>& GetAllDefects();

enum class ERecessShape { kCross, kHexagon, kSquare, kStar, kSlot };
// "cross", "hexagon", "square", "star", "slot"; parsing compares letters only, as for defects.
const char* GetRecessName(ERecessShape shape);
std::optional<ERecessShape> ParseRecessName(const std::string& name);
// The turn (degrees) that maps a shape onto itself: cross and square 90, hexagon and star 60,
// slot 180.
double GetRecessSymmetryDeg(ERecessShape shape);
// The arms or sectors a broken pin can lose one of: cross 4 arms, hexagon 6 sectors, square 4
// sectors, star 6 points, slot 2 halves.
int GetRecessSectors(ERecessShape shape);

// Where a part lies in one view, relative to its resting place.
struct SPartPose {
    double dxPx = 0;
    double dyPx = 0;
    double angleDeg = 0; // counter-clockwise as seen in the picture
};

// One true length: in pixels as drawn and in mm (pixels x pixel size).
struct SPartLength {
    double px = 0;
    double mm = 0;
};

// How parts are drawn. The default describes a production lot: good parts spread about the
// nominal screw (standard deviations: head diameter 1 px, recess size 0.8 px, recess offset
// 0.35 px per axis, plating level 1.5 %, head height 0.75 px, length under the head 1 px,
// thread 0.6 px across and 0.08 px in pitch, tail point 1 px; roundness 0..0.8 px), each kept
// within three deviations. The simulated cameras default to NominalParts().
struct SPartOptions {
    double dDefectRate = 0;               // share of defective parts, 0..1
    std::vector<EPartDefect> defectKinds; // kinds chosen from at random; empty = all nine
    double dPixelSize = 0.02;             // mm per pixel of the truth
    double dSpread = 1;                   // scale of the good parts' spread, 0..10; 0 = nominal

    // Recess: the seed's shape (odd seeds a hexagon, even ones a cross) unless one is given.
    std::optional<ERecessShape> recess;
    double dRecessTurnDeg = 0; // every recess turned this far against its head (counter-clockwise)
    bool bRecessTurnFree = false; // and each part's at random over its shape's symmetry on top
    // Largest turn of a part in either view, 0..6 degrees (the poses stay those of the seed,
    // only their turn scaled); 0 = the head square to the frame, the side view's axis along x.
    double dHeadTurnDeg = 6;
    double dSideTurnDeg = 6;

    // Optics and light (0 = off, as the simulated cameras always were). Out-of-range values
    // count as off.
    double dBlur = 0;          // the lens's Gaussian blur, sigma in px, up to 5
    double dNoise = 0;         // sensor noise, sigma in grey levels (Gaussian, the same on the
                               // three channels), up to 50; 0 = the cameras' default noise
    double dLightGradient = 0; // light falling off linearly across the frame: +-this share at
                               // the frame's edges, in a direction drawn per part, up to 0.5
    double dMinContrast = 0;   // each part's step to its background drawn from this many grey
                               // levels up to the nominal step (head rim 43 over the conveyor,
                               // silhouette 154 under the backlight); 0 = nominal
};

// Every good part exactly nominal, only its pose changes from part to part: what the simulated
// cameras showed before parts had dimensions of their own (successive parts are moved copies).
inline SPartOptions NominalParts() {
    SPartOptions options;
    options.dSpread = 0;
    return options;
}

// What optics and light did to a part's pictures (none of it moves a true dimension).
struct SPartOptics {
    double dBlurPx = 0;           // Gaussian sigma
    double dNoiseGrey = 0;        // sensor noise sigma; 0 = the cameras' default noise
    double dGradient = 0;         // +-share of the light across the frame
    double dGradientAngleDeg = 0; // direction in which the light grows, picture angle
    double dHeadContrast = 1;     // factor on the head's steps to the conveyor (1 = nominal)
    double dSideContrast = 1;     // factor on the silhouette's step under the backlight
};

struct SPartTruth {
    std::uint32_t nSeed = 0;
    std::int64_t nNumber = 1; // 1 = the first part of the sequence
    EPartDefect eDefect = EPartDefect::kNone;
    double dPixelSize = 0.02;

    // ---- Head view (camera 1) ----
    SPartPose headPose;
    cv::Point2d headCentrePx;    // in the picture
    SPartLength headDiameter;    // a + b of the head's edge ellipse (semi-axes a >= b)
    SPartLength headRoundness;   // a - b: largest minus smallest radius of the edge
    double headOvalAngleDeg = 0; // direction of the long semi-axis, in the picture
    ERecessShape eRecess = ERecessShape::kCross;
    // Cross and star: tip to tip; hexagon and square: across corners; slot: its length.
    SPartLength recessSize;
    cv::Point2d recessCentrePx;     // in the picture
    SPartLength recessOffset;       // distance of the recess centre from the head centre
    double recessFilledPercent = 0; // share of the recess area filled (plugged, broken pin)
    // The recess's turn against the head, counter-clockwise: its arm (corner, point, half) k
    // lies at headPose.angleDeg + recessTurnDeg - k x GetRecessSymmetryDeg in the picture,
    // counter-clockwise from +x (so the arms follow each other clockwise as seen).
    double recessTurnDeg = 0;
    int nBrokenArm = -1; // broken pin: the missing arm, sector or half (0..GetRecessSectors - 1)
    double plugRadiusPx = 0; // plugged recess: radius of the plug disc at the recess centre
    double platingLevel = 1; // brightness factor of the plated dome (1 = nominal)
    // Mean grey (0.299 R + 0.587 G + 0.114 B) of the noise-free head view over the head
    // surface: pixels within 0.8 x the head radius of the head centre that lie at least 4 px
    // outside the recess and any blemish.
    double platingGrey = 0;
    cv::Point2d blemishCentrePx{-1, -1}; // blemish: in the picture; else (-1, -1)
    double blemishRadiusPx = 0;
    double blemishGrey = 0; // 40 (dark) or 245 (bright)

    // ---- Side view (camera 2) ----
    SPartPose sidePose;
    cv::Point2d headTopPx;       // centre of the head's top face (the screw's left end)
    double axisAngleDeg = 0;     // direction from head top to tail end, in the picture
    SPartLength headHeight;      // along the axis
    SPartLength headWidth;       // across the axis (the head diameter)
    SPartLength underHeadLength; // from the head's under side to the tail end
    SPartLength totalLength;     // head height + length under the head
    SPartLength threadMajor;     // across the crests
    SPartLength threadMinor;     // across the roots
    SPartLength threadPitch;
    SPartLength threadStart;     // from the head's under side to the thread's first crest flank
    SPartLength tailPointLength; // the point's length along the axis; 0 = no point (flat end)
    SPartLength tailTipWidth;    // width of the flat tip (the minor diameter when no point)
    double tailAngleDeg = 0;     // half angle of the point against the axis; 90 = flat end
    // Damaged thread: side (-1 top, +1 bottom in part coordinates), first crest and count;
    // crest k of a side is the k-th counted from the head (0-based). 0 crests when none.
    int nDamagedSide = 0;
    int nDamagedFirstCrest = 0;
    int nDamagedCrests = 0;

    SPartOptics optics;
};

// The truth of part `number` (1 = first; below 1 counts as 1) of the sequence of `seed`. The
// recess shape is that of the seed; poses, dimensions and defects are drawn per part. A part
// is defective with probability dDefectRate (clamped to 0..1), its kind chosen uniformly from
// defectKinds (kNone entries are ignored; none left = all nine). A pixel size that is not a
// positive finite number counts as 0.02. The good dimensions of a part do not depend on the
// defect rate: a defect changes only what it is about.
SPartTruth DrawPartTruth(std::uint32_t seed, std::int64_t number, const SPartOptions& options);

// The head view and the side view of a part, noise-free (blurred, lit and contrasted as its
// optics say), written into `out` (re-created unless
// it is already 640 x 480 CV_8UC3, in which case it is written in place).
void RenderHeadView(const SPartTruth& truth, cv::Mat& out);
void RenderSideView(const SPartTruth& truth, cv::Mat& out);

// Adds the cameras' sensor noise (difference of two uniform values 0..5 per channel, so -5..5,
// mean 0) to an 8-bit picture, deterministic for `seed`. With a sigma above 0 (up to 50) the
// noise is Gaussian of that sigma instead, one value for the three channels of a pixel, so
// the grey picture carries that sigma.
void AddPictureNoise(cv::Mat& picture, std::uint64_t seed, double sigma = 0);

// The truth as one JSON line (no line end): part number, first frame, seed, defect and every
// dimension as {"px": ..., "mm": ...}; "recessTurn" when the recess is turned and "optics"
// (blur, noise, gradient, gradientAngle, headContrast, sideContrast) when any is on.
std::string FormatTruthJson(const SPartTruth& truth, std::int64_t firstFrame);
