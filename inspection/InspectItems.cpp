/*
 * Holds the fixed table that tells the engine how each item is measured and judged, and turns
 * units into display text. Measuring and judging code looks rows up by item and reads camera,
 * unit, limits and scale source from them.
 */
#include "InspectItems.h"

// InspectItemRule uses the enum value as the index, so the rows must stay in the order of
// EInspectItem; a swapped row would give an item another one's limits.
const std::array<SItemRule, kInspectItemCount>& InspectItemRules() {
    using E = EInspectItem;
    using U = EItemUnit;
    // Built once on the first call, which C++ makes safe across threads, so the returned reference
    // stays valid.
    static const std::array<SItemRule, kInspectItemCount> rules{{
        {E::kHeadDiameter, 0, "头径尺寸", U::kMillimetre, true, true, E::kHeadDiameter},
        {E::kPlating, 0, "电镀", U::kGreyLevel, true, true, E::kPlating},
        {E::kRoundness, 0, "真圆度", U::kMillimetre, true, true, E::kHeadDiameter},
        {E::kSurface1, 0, "表面检查1", U::kCount, false, false, E::kSurface1},
        {E::kSurface2, 0, "表面检查2", U::kCount, false, false, E::kSurface2},
        {E::kRecessConcentric, 0, "针孔同心", U::kMillimetre, false, true, E::kHeadDiameter},
        {E::kBrokenPin, 0, "断针", U::kPercent, false, true, E::kBrokenPin},
        {E::kPluggedRecess, 0, "塞孔", U::kPercent, false, true, E::kPluggedRecess},
        {E::kHeadHeight, 1, "头高", U::kMillimetre, true, true, E::kHeadHeight},
        {E::kHeadWidth, 1, "头宽", U::kMillimetre, true, true, E::kHeadWidth},
        {E::kLengthUnderHead, 2, "头下长", U::kMillimetre, true, true, E::kLengthUnderHead},
        {E::kTotalLength, 2, "总长", U::kMillimetre, true, true, E::kTotalLength},
        {E::kThreadMajor, 2, "牙外径", U::kMillimetre, true, true, E::kThreadMajor},
        {E::kThreadQuality, 2, "牙品质", U::kScore, true, false, E::kThreadQuality},
        {E::kTailShape, 2, "尾部形状", U::kMillimetre, true, true, E::kLengthUnderHead},
    }};
    return rules;
}

const char* ItemUnitText(EItemUnit unit) {
    switch (unit) {
    case EItemUnit::kMillimetre:
        return "mm";
    case EItemUnit::kGreyLevel:
        return "grey";
    case EItemUnit::kCount:
        return "count";
    case EItemUnit::kPercent:
        return "%";
    case EItemUnit::kScore:
        return "score";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}
