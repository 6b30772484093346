/*
 * Simulates and inspects the lots behind the accuracy tables and keeps the results for the rest of
 * the process. MeasuredLots is the way in: for a condition it has MeasureProduct work through each
 * product and stores the lots in a static map. For a product a head pattern is taught first, then
 * the good parts are measured, SetBands derives the limits from them, and the defective parts
 * follow with the same pattern. JudgeAgainst later applies the limits to the stored values, so
 * judging needs no second inspection.
 */
#include "OpticsLots.h"

#include "InspectItems.h"
#include "Inspection.h"
#include "SimulatedLot.h"
#include "Verdict.h"

#include <opencv2/core/utility.hpp>

#include <cmath>
#include <map>

namespace {

using E = EInspectItem;

constexpr double kMinPatternScore = 50;
// Defective parts are numbered from here, clear of the good ones.
constexpr std::int64_t kFirstDefective = 10001;
// Kinds about the recess come twice per product, so each shape shows them more than once.
const EPartDefect kRecessKinds[] = {EPartDefect::kPluggedRecess, EPartDefect::kBrokenPin,
                                    EPartDefect::kOffCentreRecess};

// Keeps only the truth and the result. The pictures go away with the local input, so a lot of many
// parts stays small in memory.
SMeasuredPart Measure(std::uint32_t seed, std::int64_t number, const SPartOptions& options,
                      const SHeadPatternInput& pattern) {
    const SLotPart part = DrawLotPart(seed, number, options);
    SInspectionInput input = CheckEverything(part, kLotPixelSize);
    // Has to follow CheckEverything, which returns the whole input and would otherwise overwrite
    // the taught pattern.
    input.pattern = pattern;
    return {part.truth, Inspect(input)};
}

// Uses the sample deviation: values 9, 10 and 11 have mean 10 and sigma sqrt(2 / 2) = 1, so the
// band runs from 7 to 13. It needs the complete good lot.
void SetBands(SProductLot& lot) {
    for (int i = 0; i < kInspectItemCount; ++i) {
        std::vector<double> values;
        for (const SMeasuredPart& part : lot.good) {
            if (part.result.items[i].bHasValue) {
                values.push_back(part.result.items[i].dValue);
            }
        }
        double sum = 0, squares = 0;
        for (double v : values) {
            sum += v;
        }
        // Without any values the mean and sigma are 0 and the band shrinks to 0..0, which avoids a
        // division by zero.
        const double mean = values.empty() ? 0 : sum / static_cast<double>(values.size());
        for (double v : values) {
            squares += (v - mean) * (v - mean);
        }
        // One value has no spread and n - 1 would be 0, so sigma becomes 0 and the band is that
        // value alone.
        const double sigma =
            values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
        lot.mean[i] = mean;
        lot.sigma[i] = sigma;
        lot.bands[i].bCheck = true;
        lot.bands[i].dMin = mean - 3 * sigma;
        lot.bands[i].dMax = mean + 3 * sigma;
        lot.bands[i].dScale = kLotPixelSize;
    }
}

SProductLot MeasureProduct(const SOpticsProduct& product, const SOpticsCondition& condition) {
    SProductLot lot;
    // Taught on the product's first part as this camera shows it, without the noise.
    const SHeadPatternInput pattern =
        LotPattern(product.nSeed, kMinPatternScore, OpticsPartOptions(product, condition, 1));
    for (int number = 1; number <= product.nGoodParts; ++number) {
        lot.good.push_back(
            Measure(product.nSeed, number, OpticsPartOptions(product, condition, number), pattern));
    }
    SetBands(lot);
    std::vector<EPartDefect> kinds = GetAllDefects();
    // Appended after the full list, so these kinds come up a second time under new part numbers
    // and hence as different parts.
    kinds.insert(kinds.end(), std::begin(kRecessKinds), std::end(kRecessKinds));
    std::int64_t number = kFirstDefective;
    for (EPartDefect kind : kinds) {
        SPartOptions options = OpticsPartOptions(product, condition, number);
        // A rate of 1 with a single allowed kind forces exactly the wanted defect on this part.
        options.dDefectRate = 1;
        options.defectKinds = {kind};
        lot.defective.push_back(Measure(product.nSeed, number, options, pattern));
        ++number;
    }
    return lot;
}

} // namespace

const std::vector<SOpticsCondition>& OpticsConditions() {
    static const std::vector<SOpticsCondition> conditions = {
        {"clean", 0, 0, 0},
        {"blur 1.0 + noise 3", 1.0, 3, 0},
        {"blur 1.8 + noise 8 + gradient 20 %", 1.8, 8, 0.2},
    };
    return conditions;
}

// The order matters: tests pair the lots with this list by index. Each seed belongs to one shape.
const std::vector<SOpticsProduct>& OpticsProducts() {
    // Cross and hexagon, the shapes of the station's products so far, get the larger lots.
    static const std::vector<SOpticsProduct> products = {
        {ERecessShape::kCross, 40, 90},  {ERecessShape::kHexagon, 41, 90},
        {ERecessShape::kSquare, 42, 40}, {ERecessShape::kStar, 43, 40},
        {ERecessShape::kSlot, 44, 40},
    };
    return products;
}

SPartOptions OpticsPartOptions(const SOpticsProduct& product, const SOpticsCondition& condition,
                               std::int64_t number) {
    SPartOptions options; // a production lot
    options.recess = product.eShape;
    options.bRecessTurnFree = true;
    const double sideTurns[] = {0, 0.5, 6};
    // Needs a number that is not negative, as the remainder is used directly as an index.
    // Defective parts starting at 10001 begin with remainder 2, the 6° range.
    options.dSideTurnDeg = sideTurns[number % 3];
    options.dBlur = condition.dBlur;
    options.dNoise = condition.dNoise;
    options.dLightGradient = condition.dGradient;
    return options;
}

const std::vector<SProductLot>& MeasuredLots(std::size_t condition) {
    // Map nodes don't move when others are added, so a reference returned for one condition stays
    // valid after the next one is measured.
    static std::map<std::size_t, std::vector<SProductLot>> measured;
    auto it = measured.find(condition);
    if (it == measured.end()) {
        // Applies to OpenCV in the whole process and is not set back afterwards.
        cv::setNumThreads(1);
        std::vector<SProductLot> lots;
        for (const SOpticsProduct& product : OpticsProducts()) {
            // at() throws std::out_of_range for an unknown condition before anything is stored in
            // the map.
            lots.push_back(MeasureProduct(product, OpticsConditions().at(condition)));
        }
        it = measured.emplace(condition, std::move(lots)).first;
    }
    return it->second;
}

EVerdict JudgeAgainst(const SMeasuredPart& part, const ItemBands& bands, EInspectItem item) {
    const int i = ItemIndex(item);
    // Works on a copy, so the stored result stays as measured and can be judged again with other
    // bands.
    SItemResult result = part.result.items[i];
    if (!part.result.bPartPresent) {
        return EVerdict::kError;
    }
    if (result.eVerdict == EVerdict::kNotChecked) {
        return EVerdict::kNotChecked;
    }
    JudgeValue(InspectItemRules()[i], bands[i], result);
    return result.eVerdict;
}
