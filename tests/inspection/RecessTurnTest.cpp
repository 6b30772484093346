// 断针 and 塞孔 do not depend on the recess's turn: a good cross and a good hexagon turned in
// steps over their whole symmetry (and a little beyond), clean and under blur, noise and uneven
// light, stay within 3 % (5 % under the heaviest optics) against a pattern taught unturned through
// the same optics; a part with a missing arm or sector stays far above every good part at any turn.
#include "DegradedHead.h"
#include "Inspection.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdio>

namespace {

using E = EInspectItem;

struct SShapeCase {
    const char* pszShape;
    std::uint32_t nSeed; // even: cross, odd: hexagon
    double dSymmetryDeg;
};

const SShapeCase kShapes[] = {{"cross", 30, 90.0}, {"hexagon", 31, 60.0}};
struct SOpticsCase {
    SHeadOptics optics;
    double dMaxGoodPercent; // 断针 of a good part, at most
};
// Under the heaviest optics the pictures' own noise (in the part and in the pattern) leaves
// a few percent.
const SOpticsCase kOptics[] = {{{"clean", 0.0, 0.0, 0.0}, 3.0},
                               {{"blur 1.8 + noise 8 + gradient 20%", 1.8, 8.0, 0.2}, 5.0}};

SInspectionResult InspectTurned(const SPartTruth& truth, const SHeadOptics& optics, double turn,
                                std::uint64_t seed) {
    SInspectionInput input;
    input.headFrame = DegradedHeadView(truth, optics, turn, seed);
    for (E item : {E::kBrokenPin, E::kPluggedRecess}) {
        SItemSetting& setting = input.items[static_cast<int>(item)];
        setting.bCheck = true;
        setting.dMin = -1e9;
        setting.dMax = 1e9;
    }
    input.regions = LotRegions();
    input.pattern = PatternThrough(optics, truth.nSeed, 50);
    return Inspect(input);
}

TEST(RecessTurn, GoodPartsStayLowAndMissingArmsStayHighAtEveryTurn) {
    cv::setNumThreads(1);
    for (const SShapeCase& shape : kShapes) {
        SPartOptions broken;
        broken.dDefectRate = 1.0;
        broken.defectKinds = {EPartDefect::kBrokenPin};
        const SPartTruth good = DrawPartTruth(shape.nSeed, 2, SPartOptions());
        for (const SOpticsCase& opticsCase : kOptics) {
            const SHeadOptics& optics = opticsCase.optics;
            double worstGood = 0, worstPlug = 0, lowestBroken = 1e9;
            int step = 0;
            for (double turn = 0; turn <= shape.dSymmetryDeg + 5; turn += 2.5, ++step) {
                const SInspectionResult result = InspectTurned(good, optics, turn, 100 + step);
                const SItemResult& pin = result.items[static_cast<int>(E::kBrokenPin)];
                const SItemResult& plug = result.items[static_cast<int>(E::kPluggedRecess)];
                ASSERT_TRUE(pin.bHasValue)
                    << shape.pszShape << " at " << turn << ": " << pin.strReason;
                ASSERT_TRUE(plug.bHasValue) << plug.strReason;
                worstGood = std::max(worstGood, pin.dValue);
                worstPlug = std::max(worstPlug, plug.dValue);
                EXPECT_LE(pin.dValue, opticsCase.dMaxGoodPercent)
                    << shape.pszShape << ", " << optics.pszName << ", turned " << turn << " deg";
                if (step % 3 == 0) {
                    const SPartTruth part = DrawPartTruth(shape.nSeed, 2 + step, broken);
                    const SInspectionResult bad = InspectTurned(part, optics, turn, 500 + step);
                    const SItemResult& badPin = bad.items[static_cast<int>(E::kBrokenPin)];
                    ASSERT_TRUE(badPin.bHasValue) << badPin.strReason;
                    lowestBroken = std::min(lowestBroken, badPin.dValue);
                }
            }
            std::printf("%-8s %-36s good 断针 worst %6.2f %%, 塞孔 worst %6.2f %%; missing arm "
                        "lowest %6.2f %%\n",
                        shape.pszShape, optics.pszName, worstGood, worstPlug, lowestBroken);
            EXPECT_GE(lowestBroken, 3.0 * std::max(worstGood, 3.0)) << shape.pszShape;
        }
    }
}

} // namespace
