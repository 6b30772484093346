#pragma once
// The lots of the accuracy tables: good and defective simulated parts of every recess shape,
// drawn under each optical condition (clean; blur and noise; blur, more noise and a light
// gradient), measured once per process with every item checked, and the tolerance bands at
// +-3 sigma of each product's good parts.
#include "InspectionTypes.h"
#include "SimulatedPart.h"

#include <array>
#include <string>
#include <vector>

struct SOpticsCondition {
    const char* pszName; // as in the tables
    double dBlur;        // sigma px
    double dNoise;       // sigma grey levels; 0 = the cameras' default noise
    double dGradient;    // +- share across the frame
};
const std::vector<SOpticsCondition>& OpticsConditions();

// A product: one recess shape, its own seed and good lot size.
struct SOpticsProduct {
    ERecessShape eShape;
    std::uint32_t nSeed;
    int nGoodParts;
};
const std::vector<SOpticsProduct>& OpticsProducts();

// The options of part `number` of a product under a condition: the recess turned at random
// over its symmetry, the side view's axis at 0, within +-0.5 or within +-6 degrees as the
// part's number divided by 3 leaves 0, 1 or 2.
SPartOptions OpticsPartOptions(const SOpticsProduct& product, const SOpticsCondition& condition,
                               std::int64_t number);

struct SMeasuredPart {
    SPartTruth truth;
    SInspectionResult result; // limits wide open: verdicts only say errors
};

using ItemBands = std::array<SItemSetting, kInspectItemCount>;

struct SProductLot {
    std::vector<SMeasuredPart> good;
    ItemBands bands{}; // +-3 sigma of the good parts' values
    std::array<double, kInspectItemCount> mean{}, sigma{};
    std::vector<SMeasuredPart> defective; // every defect kind, some twice
};

// Every product's lots under condition `index` of OpticsConditions(), measured on first use.
const std::vector<SProductLot>& MeasuredLots(std::size_t condition);

// The item's verdict on a measured part against the bands (the engine's own judging).
EVerdict JudgeAgainst(const SMeasuredPart& part, const ItemBands& bands, EInspectItem item);

constexpr double kLotPixelSize = 0.02;
