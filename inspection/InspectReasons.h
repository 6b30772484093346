#pragma once
// Why an item could not be measured because a region or the head pattern does not fit the part:
// each reason names what to teach. The station stores these words with the part and shows its
// own text for each (in the build's language), so a reason here is changed together with the
// station's table of shown reasons.
#include <array>

namespace reason {

inline constexpr char kHeadCircleEmpty[] = "C0 is empty: teach C0 on the head's rim";
inline constexpr char kHeadCircleOutside[] =
    "C0 is outside the picture: teach C0 on the head's rim";
inline constexpr char kHeadEdgeNotFound[] =
    "head edge not found inside C0: teach C0 on the head's rim";
inline constexpr char kHeadEdgeNotCircle[] =
    "head edge inside C0 is not a circle: teach C0 on the head's rim";
inline constexpr char kRecessCircleEmpty[] = "C1 is empty: teach C1 round the recess";
inline constexpr char kRecessCircleOutside[] =
    "C1 is outside the picture: teach C1 round the recess";
inline constexpr char kRecessNotFound[] = "recess not found inside C1: teach C1 round the recess";
inline constexpr char kNoPattern[] = "no head pattern: teach the pattern on a good part";
inline constexpr char kNoRecessInPattern[] =
    "no recess in the head pattern: teach the pattern on a good part";
inline constexpr char kHeadRegionUnusable[] =
    "CCD2 region empty or outside the picture: teach the CCD2 region round the head";
inline constexpr char kShankRegionUnusable[] = "CCD3 region empty or outside the picture: teach "
                                               "the CCD3 region from under the head to the tip";
inline constexpr char kHeadNotInRegion[] =
    "head not inside the CCD2 region: teach the CCD2 region round the head";
inline constexpr char kShankNotInRegion[] =
    "screw not inside the CCD3 region: teach the CCD3 region from under the head to the tip";
inline constexpr char kNoPartInHeadRegion[] =
    "no part in the CCD2 region: teach the CCD2 region round the head";
inline constexpr char kNoPartInShankRegion[] =
    "no part in the CCD3 region: teach the CCD3 region from under the head to the tip";

// Every reason above, for the station's table and its test.
inline constexpr std::array<const char*, 15> kAll{
    kHeadCircleEmpty,   kHeadCircleOutside,   kHeadEdgeNotFound,    kHeadEdgeNotCircle,
    kRecessCircleEmpty, kRecessCircleOutside, kRecessNotFound,      kNoPattern,
    kNoRecessInPattern, kHeadRegionUnusable,  kShankRegionUnusable, kHeadNotInRegion,
    kShankNotInRegion,  kNoPartInHeadRegion,  kNoPartInShankRegion};

} // namespace reason
