#pragma once
// What the inspection engine takes and gives: plain structs the station fills from its product
// settings, regions and head pattern, and reads back to judge, count and draw. No Qt here.
#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

// The fifteen items in the station's table order (the value is the index into its item array).
enum class EInspectItem {
    kHeadDiameter,     // 头径尺寸
    kPlating,          // 电镀
    kRoundness,        // 真圆度
    kSurface1,         // 表面检查1
    kSurface2,         // 表面检查2 (dormant: never measured)
    kRecessConcentric, // 针孔同心
    kBrokenPin,        // 断针
    kPluggedRecess,    // 塞孔
    kHeadHeight,       // 头高
    kHeadWidth,        // 头宽
    kLengthUnderHead,  // 头下长
    kTotalLength,      // 总长
    kThreadMajor,      // 牙外径
    kThreadQuality,    // 牙品质
    kTailShape,        // 尾部形状
};
constexpr int kInspectItemCount = 15;
// CCD1 (head frame), CCD2 and CCD3 (two regions of the side frame).
constexpr int kInspectCameraCount = 3;

// One item of the product as the station stores it. Which of min and max count is the item's
// own (see InspectItems.h); offset and scale matter for length items only.
struct SItemSetting {
    bool bCheck = false;
    double dMin = 0.0;
    double dMax = 0.0;
    double dOffset = 0.0; // correction added to the scaled value
    double dScale = 1.0;  // pixel size, mm per pixel
};

// A circle region in image pixels.
struct SCircleRegion {
    cv::Point2d centre;
    double dRadius = 0.0;
};

// The product's regions. Rectangles are x, y, width, height (a stored rectangle whose right
// edge lies left of its left edge gives a width <= 0 and is refused by the items using it).
struct SInspectRegions {
    SCircleRegion headEdge; // C0: the head's outer edge lies in a band around this circle
    SCircleRegion recess;   // C1: the recess lies inside this circle
    cv::Rect headSide;      // CCD2: the head in the side frame
    cv::Rect shank;         // CCD3: the whole screw below the head, head underside to tail tip
};

// The taught head pattern: a grey template (CV_8UC1; empty when none is taught) and the
// minimum score 0..100 ("有料分数") under which the frame shows no part.
struct SHeadPatternInput {
    cv::Mat grey;
    double dMinScore = 0.0;
};

// How the operator sees a camera's picture: mirrored left-right and/or turned upside down.
struct SFrameFlip {
    bool bHorizontal = false;
    bool bVertical = false;
};

struct SInspectionInput {
    cv::Mat headFrame; // camera 1, head from the top: 8-bit BGR (or grey)
    cv::Mat sideFrame; // camera 2, the whole screw from the side on a backlit background
    // The regions and the pattern are taught on the pictures as shown, so the frames are turned
    // as shown before anything is measured, and the geometry comes back in shown pixels.
    std::array<SFrameFlip, 2> flips{}; // head frame, side frame
    std::array<SItemSetting, kInspectItemCount> items{};
    SInspectRegions regions;
    SHeadPatternInput pattern;
};

// What an item measured, in image pixels of its frame, for drawing over the picture.
struct SInspectCircle {
    cv::Point2d centre;
    double dRadius = 0.0;
};
struct SInspectLine {
    cv::Point2d from, to;
};
struct SInspectGeometry {
    std::vector<cv::Point2d> points;
    std::vector<SInspectCircle> circles;
    std::vector<SInspectLine> lines;
};

enum class EVerdict {
    kNotChecked, // not checked (or the dormant item), or nothing judged because no part was seen
    kPass,
    kTooSmall,
    kTooLarge, // also: a check-only item that found a defect
    kError,    // the feature was not found or the setting cannot be judged; see the reason
};

struct SItemResult {
    EVerdict eVerdict = EVerdict::kNotChecked;
    bool bHasValue = false; // dValue is a finite measured value
    double dValue = 0.0;    // in the item's unit (InspectItems.h)
    double dValuePx = 0.0;  // the same before scaling, for length items (pixels)
    std::string strReason;  // why an error, in a few words
    SInspectGeometry geometry;
};

struct SInspectionResult {
    // False when the head pattern scored below its minimum: nothing else is judged.
    bool bPartPresent = false;
    double dPatternScore = -1.0; // 0..100, -1 without a taught pattern
    cv::Point2d patternAt;       // top-left of the best match in the head frame
    std::array<SItemResult, kInspectItemCount> items{};
    // Per camera: true when every checked item of that camera passed (true with none checked).
    std::array<bool, kInspectCameraCount> cameraPass{};
    bool bPass = false; // a part was present and every camera passed
    double dElapsedMs = 0.0;
};
