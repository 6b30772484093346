// The accuracy table: measurements of good simulated parts, shifted and turned, against their
// truth, over pixel sizes from 0.01 to 0.05 mm/px. Printed as a table; each item's worst error
// must stay within its bound (in pixels, grey levels for the plating): the goal of 0.1 px for
// diameters and lengths, 0.2 px for roundness and concentricity, 1 for the grey level, where
// it is reached; a little more where it is not.
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using E = EInspectItem;

struct SAccuracyRow {
    E eItem;
    const char* pszWhat;
    std::function<double(const SPartTruth&)> truth; // in the item's unit (mm for lengths)
    double dBound;                                  // worst error allowed, px (grey for plating)
    bool bLength;
};

TEST(Accuracy, EveryMeasuredItemStaysNearItsTruth) {
    const std::vector<SAccuracyRow> rows = {
        {E::kHeadDiameter, "head diameter", [](const SPartTruth& t) { return t.headDiameter.mm; },
         0.1, true},
        {E::kRoundness, "roundness", [](const SPartTruth& t) { return t.headRoundness.mm; }, 0.2,
         true},
        {E::kRecessConcentric, "concentricity",
         [](const SPartTruth& t) { return t.recessOffset.mm; }, 0.2, true},
        {E::kPlating, "plating grey", [](const SPartTruth& t) { return t.platingGrey; }, 1.0,
         false},
        {E::kHeadHeight, "head height", [](const SPartTruth& t) { return t.headHeight.mm; }, 0.1,
         true},
        {E::kHeadWidth, "head width", [](const SPartTruth& t) { return t.headWidth.mm; }, 0.15,
         true},
        {E::kLengthUnderHead, "length under head",
         [](const SPartTruth& t) { return t.underHeadLength.mm; }, 0.15, true},
        {E::kTotalLength, "total length", [](const SPartTruth& t) { return t.totalLength.mm; },
         0.15, true},
        {E::kThreadMajor, "thread major", [](const SPartTruth& t) { return t.threadMajor.mm; }, 0.1,
         true},
        {E::kTailShape, "tail point length",
         [](const SPartTruth& t) { return t.tailPointLength.mm; }, 0.5, true},
    };
    const double pixelSizes[] = {0.01, 0.02, 0.03, 0.05};
    std::vector<double> worst(rows.size(), 0.0), squares(rows.size(), 0.0);
    int count = 0;
    for (std::uint32_t seed : {4u, 7u}) {
        for (int number = 1; number <= 20; ++number) {
            SPartOptions options;
            options.dPixelSize = pixelSizes[number % 4];
            const SLotPart part = DrawLotPart(seed, number, options);
            const SInspectionResult result = Inspect(CheckEverything(part, options.dPixelSize));
            ++count;
            for (size_t r = 0; r < rows.size(); ++r) {
                const SItemResult& item = result.items[static_cast<int>(rows[r].eItem)];
                ASSERT_TRUE(item.bHasValue) << rows[r].pszWhat << ": " << item.strReason;
                // Errors in pixels (grey levels for the plating).
                const double error = (item.dValue - rows[r].truth(part.truth)) /
                                     (rows[r].bLength ? options.dPixelSize : 1.0);
                worst[r] = std::max(worst[r], std::abs(error));
                squares[r] += error * error;
            }
        }
    }
    std::printf("%-20s %10s %10s %8s\n", "item", "worst", "rms", "bound");
    for (size_t r = 0; r < rows.size(); ++r) {
        std::printf("%-20s %10.3f %10.3f %8.2f %s\n", rows[r].pszWhat, worst[r],
                    std::sqrt(squares[r] / count), rows[r].dBound, rows[r].bLength ? "px" : "grey");
        EXPECT_LE(worst[r], rows[r].dBound) << rows[r].pszWhat;
    }
}

} // namespace
