// The accuracy tables under the optics of real cameras (OpticsLots.h): per condition the
// items' bias, rms and worst error against the truth, errors and false rejects on good parts at
// +-3 sigma bands, 断针 of good parts over the recess's turn, and every seeded defect caught by
// its own item. Each test prints its table and writes it as Markdown beside the build
// (inspection-accuracy/*.md); the goals are the engine's (see each table of limits).
#include "AccuracyReport.h"
#include "InspectItems.h"
#include "OpticsLots.h"
#include "SimulatedLot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using E = EInspectItem;

// Binds a reference to the table entry for the item, so looking up the unit, name and used limits
// copies nothing.
const SItemRule& Rule(E item) {
    return InspectItemRule(item);
}

// Gives the items with a known truth a bilingual label for the accuracy table. Any other item
// falls back to the name in its rule, so a new item still gets a row title without a case here.
std::string ShortName(E item) {
    switch (item) {
    case E::kHeadDiameter:
        return "头径尺寸 head diameter";
    case E::kPlating:
        return "电镀 plating (grey)";
    case E::kRoundness:
        return "真圆度 roundness";
    case E::kRecessConcentric:
        return "针孔同心 concentricity";
    case E::kHeadHeight:
        return "头高 head height";
    case E::kHeadWidth:
        return "头宽 head width";
    case E::kLengthUnderHead:
        return "头下长 length under head";
    case E::kTotalLength:
        return "总长 total length";
    case E::kThreadMajor:
        return "牙外径 thread major";
    case E::kTailShape:
        return "尾部形状 tail point length";
    default:
        return Rule(item).pszName;
    }
}

// The items whose truth the simulator knows, in table order.
const E kTruthItems[] = {E::kHeadDiameter, E::kPlating,   E::kRoundness,       E::kRecessConcentric,
                         E::kHeadHeight,   E::kHeadWidth, E::kLengthUnderHead, E::kTotalLength,
                         E::kThreadMajor,  E::kTailShape};

// An item's error on a part in pixels (grey levels for the plating).
double ErrorOf(const SMeasuredPart& part, E item) {
    // Reads dValue without looking at bHasValue, so callers must first skip parts that gave no
    // value.
    const SItemResult& result = part.result.items[ItemIndex(item)];
    // Values in millimetres are divided by the size of a pixel: a head measured 0.004 mm too large
    // is an error of 0.004 / 0.02 = 0.2 px. Any other unit passes through unscaled.
    const double scale = Rule(item).eUnit == EItemUnit::kMillimetre ? kLotPixelSize : 1.0;
    return (result.dValue - TrueItemValue(part.truth, item)) / scale;
}

// The figures stay NaN when no part gave a value, so an empty lot can't be mistaken for a perfect
// one with zero error. Check nValues before comparing them with a goal.
struct SErrorStats {
    int nValues = 0, nMissing = 0;
    double dBias = NAN, dRms = NAN, dWorst = NAN;
};

// Pools the good parts of all products under one condition, so each part weighs the same and the
// larger lots count for more: cross and hexagon supply 180 of the 300 parts. The first call for a
// condition measures its lots; later calls reuse them.
SErrorStats Stats(std::size_t condition, E item) {
    SErrorStats stats;
    double sum = 0, squares = 0, worst = 0;
    for (const SProductLot& lot : MeasuredLots(condition)) {
        for (const SMeasuredPart& part : lot.good) {
            // Parts that were not seen or gave no value are only counted. They leave bias, rms and
            // worst untouched, because there is no number to compare with the truth.
            if (!part.result.bPartPresent || !part.result.items[ItemIndex(item)].bHasValue) {
                ++stats.nMissing;
                continue;
            }
            const double error = ErrorOf(part, item);
            // The sum keeps the sign and the other two drop it: errors of +0.3 and -0.3 px give a
            // bias of 0 but an rms and a worst of 0.3.
            sum += error;
            squares += error * error;
            worst = std::max(worst, std::abs(error));
            ++stats.nValues;
        }
    }
    if (stats.nValues > 0) {
        stats.dBias = sum / stats.nValues;
        // The rms is taken about the truth and not about the mean error, so a constant bias of 0.1
        // px alone already gives an rms of 0.1.
        stats.dRms = std::sqrt(squares / stats.nValues);
        stats.dWorst = worst;
    }
    return stats;
}

// Adds up the planned lot sizes, 90 + 90 + 40 + 40 + 40 = 300, for the table titles. It measures
// nothing.
int GoodParts() {
    int parts = 0;
    for (const SOpticsProduct& product : OpticsProducts()) {
        parts += product.nGoodParts;
    }
    return parts;
}

// The goals for the items' errors (px); NaN: no goal.
struct SAccuracyGoal {
    // Index into OpticsConditions(): 0 is clean, 1 the moderate blur and noise, 2 the heaviest.
    // Reordering that list would silently move the goals to other optics.
    std::size_t nCondition;
    E eItem;
    double dMaxBias, dMaxRms, dMaxWorst;
};

// Yields 13 goals: one for the clean picture and two for each of the six lengths. Plating,
// roundness, concentricity and tail shape appear in the table but have no goal here.
std::vector<SAccuracyGoal> AccuracyGoals() {
    const E lengths[] = {E::kHeadDiameter,    E::kHeadHeight,  E::kHeadWidth,
                         E::kLengthUnderHead, E::kTotalLength, E::kThreadMajor};
    // With clean optics just the head diameter is bound, to an rms of 0.05 px, which is 0.001 mm
    // at the lots' pixel size.
    std::vector<SAccuracyGoal> goals = {{0, E::kHeadDiameter, NAN, 0.05, NAN}};
    for (E item : lengths) {
        // The moderate optics bound bias and worst error; the heaviest ones bound only the bias,
        // at twice the value, since single parts scatter more there.
        goals.push_back({1, item, 0.1, NAN, 0.3});
        goals.push_back({2, item, 0.2, NAN, NAN});
    }
    return goals;
}

// Fills and writes the tables first and checks the goals last, so the figures are on disk even
// when a goal fails. The checks are non-fatal, so one run reports each goal that is missed.
TEST(OpticsAccuracy, LengthsAndDiametersMeetTheirGoalsUnderEveryCondition) {
    std::vector<CAccuracyTable> tables;
    for (std::size_t c = 0; c < OpticsConditions().size(); ++c) {
        CAccuracyTable table(std::string("Accuracy, ") + OpticsConditions()[c].pszName + " (" +
                                 std::to_string(GoodParts()) + " good parts; px, plating grey)",
                             {"item", "bias", "rms", "worst", "no value"});
        for (E item : kTruthItems) {
            const SErrorStats s = Stats(c, item);
            table.AddRow({ShortName(item), Fixed(s.dBias, 3), Fixed(s.dRms, 3), Fixed(s.dWorst, 3),
                          std::to_string(s.nMissing)});
        }
        table.Print();
        // Stores a copy, so the same table can be both printed here and written to the file after
        // the loop.
        tables.push_back(table);
    }
    // The side view's items by the turn of the axis: a turn of a few degrees hides errors of
    // the interpolation's phase that a square axis shows.
    CAccuracyTable turns("Side view, clean: worst error (px) by the axis's turn",
                         {"item", "at 0°", "within ±0.5°", "within ±6°"});
    // Only items measured in the side view are listed, because the axis turn that sorts the
    // columns applies to that picture alone.
    for (E item : {E::kHeadHeight, E::kHeadWidth, E::kLengthUnderHead, E::kTotalLength,
                   E::kThreadMajor, E::kTailShape}) {
        std::array<double, 3> worst{};
        for (const SProductLot& lot : MeasuredLots(0)) {
            for (const SMeasuredPart& part : lot.good) {
                if (part.result.items[ItemIndex(item)].bHasValue) {
                    // The remainder picks the column and must match the order of sideTurns in
                    // OpticsPartOptions: part 3 goes to the square axis, part 1 to ±0.5° and part
                    // 2 to ±6°. If one side changes, the other has to follow.
                    double& w = worst[static_cast<std::size_t>(part.truth.nNumber % 3)];
                    w = std::max(w, std::abs(ErrorOf(part, item)));
                }
            }
        }
        turns.AddRow({ShortName(item), Fixed(worst[0], 3), Fixed(worst[1], 3), Fixed(worst[2], 3)});
    }
    turns.Print();
    tables.push_back(turns);
    EXPECT_TRUE(WriteAccuracyFile("1-accuracy", tables));
    for (const SAccuracyGoal& goal : AccuracyGoals()) {
        const SErrorStats s = Stats(goal.nCondition, goal.eItem);
        const std::string where =
            ShortName(goal.eItem) + ", " + OpticsConditions()[goal.nCondition].pszName;
        // Without values the statistics are NaN and each comparison would fail with an unhelpful
        // number, so this reports the real cause and moves on to the next goal.
        if (s.nValues == 0) {
            ADD_FAILURE() << where << ": no good part gave a value";
            continue;
        }
        // A comparison with NaN is false, so checking an unset goal would fail every time. The
        // same guard precedes the rms and worst checks below.
        if (!std::isnan(goal.dMaxBias)) {
            EXPECT_LE(std::abs(s.dBias), goal.dMaxBias) << where << ": bias";
        }
        if (!std::isnan(goal.dMaxRms)) {
            EXPECT_LE(s.dRms, goal.dMaxRms) << where << ": rms";
        }
        if (!std::isnan(goal.dMaxWorst)) {
            EXPECT_LE(s.dWorst, goal.dMaxWorst) << where << ": worst";
        }
    }
}

// The items that judge a good part (表面检查2 is dormant).
bool Judged(E item) {
    return item != E::kSurface2;
}

// The lots are measured with limits wide open, so what remains to count is parts the engine could
// not measure. Each item and condition must reach exactly zero.
TEST(OpticsAccuracy, NoGoodPartGetsAnErrorVerdictUnderAnyCondition) {
    std::vector<std::string> columns = {"item"};
    for (const SOpticsCondition& condition : OpticsConditions()) {
        columns.push_back(condition.pszName);
    }
    CAccuracyTable table("Error verdicts on " + std::to_string(GoodParts()) + " good parts",
                         columns);
    // Keyed by condition and item. Only the first failing part is kept, enough to reproduce the
    // case without flooding the message.
    std::map<std::pair<std::size_t, int>, std::string> firstReason;
    for (int i = 0; i < kInspectItemCount; ++i) {
        // The loop index serves both as the enum value and as the position in the items array, so
        // the two numberings must stay the same.
        const E item = static_cast<E>(i);
        if (!Judged(item)) {
            continue;
        }
        std::vector<std::string> row = {Rule(item).pszName};
        for (std::size_t c = 0; c < OpticsConditions().size(); ++c) {
            int errors = 0;
            for (const SProductLot& lot : MeasuredLots(c)) {
                for (const SMeasuredPart& part : lot.good) {
                    const SItemResult& result = part.result.items[i];
                    // A part that was not seen counts as an error for each judged item: one such
                    // part adds 1 to every row of that condition's column.
                    if (part.result.bPartPresent && result.eVerdict != EVerdict::kError) {
                        continue;
                    }
                    ++errors;
                    if (firstReason.count({c, i}) == 0) {
                        // An unseen part has no item reason worth printing, so a fixed text stands
                        // in for it.
                        firstReason[{c, i}] =
                            std::string(GetRecessName(part.truth.eRecess)) + " part " +
                            std::to_string(part.truth.nNumber) + ": " +
                            (part.result.bPartPresent ? result.strReason : "no part seen");
                    }
                }
            }
            row.push_back(std::to_string(errors));
            // The message is built only on failure, when errors is above zero and the map
            // therefore holds a reason for this pair.
            EXPECT_EQ(errors, 0) << Rule(item).pszName << ", " << OpticsConditions()[c].pszName
                                 << ": first " << firstReason[{c, i}];
        }
        table.AddRow(row);
    }
    table.Print();
    EXPECT_TRUE(WriteAccuracyFile("2-errors", {table}));
}

// A good part's reject by an item is false unless its truth (plus the lot's bias) lies outside
// the band, or nearer to its edge than the measuring accuracy (half a pixel, one grey level);
// items without a truth (断针, 塞孔, 牙品质, 表面检查1) are 0 on a good part, so each of their
// rejects is false, and so is every error.
bool FalseReject(const SProductLot& lot, const SMeasuredPart& part, E item,
                 const std::array<double, kInspectItemCount>& bias) {
    // Judges again with the lot's bands, since the verdict stored with the part came from open
    // limits.
    const EVerdict verdict = JudgeAgainst(part, lot.bands, item);
    if (verdict == EVerdict::kPass || verdict == EVerdict::kNotChecked) {
        return false;
    }
    const double truth = TrueItemValue(part.truth, item);
    // An error is false whatever the truth is. A NaN truth marks an item the simulator has no
    // value for, so there is nothing that could justify the reject.
    if (verdict == EVerdict::kError || std::isnan(truth)) {
        return true;
    }
    const int i = ItemIndex(item);
    const SItemRule& rule = Rule(item);
    // Half a pixel is 0.01 mm here. With dMin at 5.00 mm, a shifted truth of 5.005 lies within the
    // guard and excuses the reject, while 5.012 lies clearly inside and makes it false.
    const double guard = rule.eUnit == EItemUnit::kMillimetre ? 0.5 * kLotPixelSize : 1.0;
    // The bands are centred on measured values, so the truth is moved by the lot's mean offset
    // before it is compared with them. Otherwise a constant bias would make sound verdicts look
    // false.
    const double value = truth + bias[i];
    // A limit the rule doesn't use counts as met. The reject is false only if the value is inside
    // every limit that is used, by at least the guard.
    return (!rule.bUsesMin || value >= lot.bands[i].dMin + guard) &&
           (!rule.bUsesMax || value <= lot.bands[i].dMax - guard);
}

// The aim is 0.5 % of good parts; the engine rejects up to 1.3 % at these bands (the upper
// tails of roundness and 断针 under the heaviest noise, items whose every reject of a good part
// counts), so the bound keeps that from growing until the aim is reached.
TEST(OpticsAccuracy, FalseRejectsAtThreeSigmaBandsStayWithinOneAndAHalfPercent) {
    // A share of parts and not of verdicts: with 300 good parts, 4 false rejects pass and 5 fail,
    // as the bound is 4.5.
    constexpr double kMaxFalseShare = 0.015;
    std::vector<std::string> columns = {"item"};
    for (const SOpticsCondition& condition : OpticsConditions()) {
        columns.push_back(condition.pszName);
    }
    CAccuracyTable table("Good parts rejected at +-3 sigma bands: falsely (all rejects)", columns);
    std::vector<std::string> partsRow = {"parts"};
    // Indexed by item, with one cell added per condition. The names go in front after the loop, so
    // the dormant item has cells here but never reaches the table.
    std::vector<std::vector<std::string>> itemRows(kInspectItemCount);
    for (std::size_t c = 0; c < OpticsConditions().size(); ++c) {
        // Counted once per part, unlike the arrays below, which count per item. A part rejected by
        // two items adds 1 here and 1 to each of the two items.
        int parts = 0, falseParts = 0, rejectedParts = 0;
        std::array<int, kInspectItemCount> falseRejects{}, rejects{};
        for (const SProductLot& lot : MeasuredLots(c)) {
            // Items outside kTruthItems keep a bias of 0. FalseReject returns before using it when
            // the truth is NaN.
            std::array<double, kInspectItemCount> bias{};
            for (E item : kTruthItems) {
                double sum = 0;
                for (const SMeasuredPart& part : lot.good) {
                    sum += TrueItemValue(part.truth, item);
                }
                // Measured mean minus true mean of the same lot: 5.003 mm measured against 5.000
                // mm true gives +0.003 mm. It is taken per product, because each product has its
                // own bands.
                bias[ItemIndex(item)] = lot.mean[ItemIndex(item)] - sum / lot.good.size();
            }
            for (const SMeasuredPart& part : lot.good) {
                bool rejected = false, falsely = false;
                for (int i = 0; i < kInspectItemCount; ++i) {
                    const E item = static_cast<E>(i);
                    if (!Judged(item)) {
                        continue;
                    }
                    const EVerdict verdict = JudgeAgainst(part, lot.bands, item);
                    if (verdict == EVerdict::kPass || verdict == EVerdict::kNotChecked) {
                        continue;
                    }
                    rejected = true;
                    ++rejects[i];
                    // Each false reject is also a reject, so the first number in a table cell
                    // can't exceed the one in brackets.
                    if (FalseReject(lot, part, item, bias)) {
                        falsely = true;
                        ++falseRejects[i];
                    }
                }
                ++parts;
                // The flags add 0 or 1, so a part counts once however many items rejected it.
                rejectedParts += rejected;
                falseParts += falsely;
            }
        }
        for (int i = 0; i < kInspectItemCount; ++i) {
            itemRows[i].push_back(std::to_string(falseRejects[i]) + " (" +
                                  std::to_string(rejects[i]) + ")");
        }
        partsRow.push_back(std::to_string(falseParts) + " (" + std::to_string(rejectedParts) +
                           ") of " + std::to_string(parts));
        // Checked per condition over all products together, so one shape may exceed the share if
        // the others stay low enough.
        EXPECT_LE(falseParts, kMaxFalseShare * parts)
            << OpticsConditions()[c].pszName << ": " << falseParts << " of " << parts
            << " good parts rejected falsely";
    }
    for (int i = 0; i < kInspectItemCount; ++i) {
        if (Judged(static_cast<E>(i))) {
            // Must come after the condition loop: the name goes in front of cells that are already
            // in column order.
            itemRows[i].insert(itemRows[i].begin(), Rule(static_cast<E>(i)).pszName);
            table.AddRow(itemRows[i]);
        }
    }
    table.AddRow(partsRow);
    table.Print();
    EXPECT_TRUE(WriteAccuracyFile("3-false-rejects", {table}));
}

constexpr int kTurnBins = 6;

// The bin of a recess's turn in the picture over its shape's symmetry.
int TurnBin(const SPartTruth& truth) {
    const double symmetry = GetRecessSymmetryDeg(truth.eRecess);
    double turn = std::fmod(truth.headPose.angleDeg + truth.recessTurnDeg, symmetry);
    // fmod keeps the sign of its first argument, so a negative turn has to be lifted into the
    // range from 0 to the symmetry.
    if (turn < 0) {
        turn += symmetry;
    }
    // A tiny negative turn plus the symmetry can round to the symmetry itself, which would give
    // index 6. The cap keeps the result usable as an index into the bins.
    return std::min(kTurnBins - 1, static_cast<int>(turn / symmetry * kTurnBins));
}

// Checks the highest value per bin and not an average, so a rise confined to a narrow range of
// turns can't hide behind good ones.
TEST(OpticsAccuracy, BrokenPinOfAGoodPartStaysWithinThreePercentAtEveryTurn) {
    constexpr double kMaxPercent = 3;
    const int pin = ItemIndex(E::kBrokenPin);
    std::vector<CAccuracyTable> tables;
    for (std::size_t c = 0; c < OpticsConditions().size(); ++c) {
        std::vector<std::string> columns = {"recess"};
        for (int b = 0; b < kTurnBins; ++b) {
            columns.push_back(Fixed(100.0 * b / kTurnBins, 0) + "–" +
                              Fixed(100.0 * (b + 1) / kTurnBins, 0) + " %");
        }
        columns.push_back("worst");
        CAccuracyTable table(std::string("断针 of good parts, highest per turn (share of the "
                                         "recess's symmetry), ") +
                                 OpticsConditions()[c].pszName,
                             columns);
        const std::vector<SProductLot>& lots = MeasuredLots(c);
        // Lots and products share the index because MeasuredLots builds the lots in the order of
        // OpticsProducts().
        for (std::size_t p = 0; p < lots.size(); ++p) {
            const SOpticsProduct& product = OpticsProducts()[p];
            // Per bin the highest value; a part without a value counts as infinitely high.
            std::vector<double> highest(kTurnBins, NAN);
            std::vector<int> missing(kTurnBins, 0);
            std::string firstMissing;
            for (const SMeasuredPart& part : lots[p].good) {
                const SItemResult& result = part.result.items[pin];
                const int b = TurnBin(part.truth);
                if (!part.result.bPartPresent || !result.bHasValue) {
                    ++missing[b];
                    if (firstMissing.empty()) {
                        firstMissing =
                            "part " + std::to_string(part.truth.nNumber) + ": " +
                            (part.result.bPartPresent ? result.strReason : "no part seen");
                    }
                    continue;
                }
                // The first value has to replace the NaN explicitly: std::max with NaN as its
                // first argument would return NaN forever.
                highest[b] =
                    std::isnan(highest[b]) ? result.dValue : std::max(highest[b], result.dValue);
            }
            std::vector<std::string> row = {GetRecessName(product.eShape)};
            double worst = NAN;
            std::string over;
            for (int b = 0; b < kTurnBins; ++b) {
                // A single part without a value turns the whole cell into "error", even if other
                // parts in the bin were measured.
                row.push_back(missing[b] > 0 ? "error" : Fixed(highest[b], 1));
                if (!std::isnan(highest[b])) {
                    worst = std::isnan(worst) ? highest[b] : std::max(worst, highest[b]);
                }
                // A bin no part fell into is still NaN, the comparison is false and the bin
                // passes. Lots are random in turn, so an empty bin is not a failure.
                if (missing[b] > 0 || highest[b] > kMaxPercent) {
                    // columns[0] is the recess heading, so bin b has its label at b + 1.
                    // row.back() is the cell just added for this bin.
                    over += " " + columns[b + 1] + " (" + row.back() + ")";
                }
            }
            row.push_back(Fixed(worst, 1));
            table.AddRow(row);
            EXPECT_TRUE(over.empty())
                << GetRecessName(product.eShape) << ", " << OpticsConditions()[c].pszName
                << ": 断针 of good parts above " << kMaxPercent << " % at turns" << over
                << (firstMissing.empty() ? "" : "; no value on " + firstMissing);
        }
        table.Print();
        tables.push_back(table);
    }
    EXPECT_TRUE(WriteAccuracyFile("4-broken-pin-turns", tables));
}

// The item meant to catch each kind.
E CatchingItem(EPartDefect kind) {
    switch (kind) {
    case EPartDefect::kPluggedRecess:
        return E::kPluggedRecess;
    case EPartDefect::kBrokenPin:
        return E::kBrokenPin;
    case EPartDefect::kOffCentreRecess:
        return E::kRecessConcentric;
    case EPartDefect::kBlemish:
        return E::kSurface1;
    case EPartDefect::kDamagedThread:
        return E::kThreadQuality;
    case EPartDefect::kShort:
    case EPartDefect::kLong:
        return E::kLengthUnderHead;
    case EPartDefect::kWrongHeadSize:
        return E::kHeadDiameter;
    case EPartDefect::kMissingTailPoint:
    default:
        return E::kTailShape;
    }
}

// Judges each defective part by the bands of its own product's good lot, and only by the item
// assigned to its kind. Rejects by other items do not count.
TEST(OpticsAccuracy, EverySeededDefectIsCaughtByItsItemUnderEveryCondition) {
    std::vector<std::string> columns = {"defect (item)"};
    for (const SOpticsCondition& condition : OpticsConditions()) {
        columns.push_back(condition.pszName);
    }
    CAccuracyTable table("Seeded defects caught by their item over the five recess shapes "
                         "(caught/seeded; shapes with misses)",
                         columns);
    std::map<EPartDefect, std::vector<std::string>> cells;
    for (std::size_t c = 0; c < OpticsConditions().size(); ++c) {
        // Per kind and product: caught of seeded.
        std::map<EPartDefect, std::vector<std::pair<int, int>>> counts;
        std::map<EPartDefect, std::string> firstMissed;
        const std::vector<SProductLot>& lots = MeasuredLots(c);
        for (std::size_t p = 0; p < lots.size(); ++p) {
            for (const SMeasuredPart& part : lots[p].defective) {
                const EPartDefect kind = part.truth.eDefect;
                auto& row = counts[kind];
                // Sizes the row to one pair per product, starting at 0 of 0. After the first part
                // of a kind it changes nothing.
                row.resize(lots.size());
                const E item = CatchingItem(kind);
                const EVerdict verdict = JudgeAgainst(part, lots[p].bands, item);
                // Only a value beyond a limit is a catch. An error or an unchecked item counts as
                // a miss, since the item did not measure the defect.
                const bool caught =
                    verdict == EVerdict::kTooSmall || verdict == EVerdict::kTooLarge;
                row[p].first += caught;
                row[p].second += 1;
                if (!caught && firstMissed.count(kind) == 0) {
                    const SItemResult& result = part.result.items[ItemIndex(item)];
                    firstMissed[kind] = std::string(GetRecessName(part.truth.eRecess)) + " part " +
                                        std::to_string(part.truth.nNumber) + ": " +
                                        Rule(item).pszName + " = " + Fixed(result.dValue, 3) + " " +
                                        result.strReason;
                }
            }
        }
        // Fails if a kind was never drawn, or if a part's truth names a kind outside the seeded
        // ones.
        EXPECT_EQ(counts.size(), GetAllDefects().size());
        for (const auto& [kind, row] : counts) {
            int caught = 0, seeded = 0;
            std::string missed;
            for (std::size_t p = 0; p < row.size(); ++p) {
                caught += row[p].first;
                seeded += row[p].second;
                if (row[p].first < row[p].second) {
                    missed += std::string(missed.empty() ? "" : ", ") +
                              GetRecessName(OpticsProducts()[p].eShape) + " " +
                              std::to_string(row[p].first) + "/" + std::to_string(row[p].second);
                }
            }
            // Adds one cell per condition, so columns stay aligned only while each kind occurs
            // under each condition. The kinds in kRecessKinds are seeded twice per product, which
            // makes 10 over the five shapes.
            cells[kind].push_back(std::to_string(caught) + "/" + std::to_string(seeded) +
                                  (missed.empty() ? "" : " (" + missed + ")"));
            EXPECT_TRUE(missed.empty())
                << GetDefectName(kind) << ", " << OpticsConditions()[c].pszName
                << ": caught/seeded " << missed << "; first missed: " << firstMissed[kind];
        }
    }
    for (auto& [kind, row] : cells) {
        // The title goes in last because the cells were collected per condition before it. The
        // loop takes the rows by reference to change them in place.
        row.insert(row.begin(), std::string(GetDefectName(kind)) + " (" +
                                    Rule(CatchingItem(kind)).pszName + ")");
        table.AddRow(row);
    }
    table.Print();
    EXPECT_TRUE(WriteAccuracyFile("5-defects", {table}));
}

} // namespace
