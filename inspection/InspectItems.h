#pragma once
// The engine's table of the fifteen items: camera, unit, which limits an item judges and whose
// pixel size turns its pixels into millimetres.
#include "InspectionTypes.h"

#include <array>

enum class EItemUnit { kMillimetre, kGreyLevel, kCount, kPercent, kScore };

struct SItemRule {
    EInspectItem eItem;
    int nCamera;         // 0 CCD1, 1 CCD2, 2 CCD3
    const char* pszName; // the item's name as the station stores it (UTF-8); it shows a translation
    EItemUnit eUnit;
    bool bUsesMin; // the item stores a minimum and is judged against it
    bool bUsesMax; // ... a maximum
    // Length items: the item whose pixel size (and, when it is the item itself, correction)
    // scales the pixels. Items that store no pixel size of their own take their camera's first
    // length item's. Unused for the other units.
    EInspectItem eScaleFrom;
};

const std::array<SItemRule, kInspectItemCount>& InspectItemRules();
inline const SItemRule& InspectItemRule(EInspectItem item) {
    return InspectItemRules()[static_cast<int>(item)];
}
inline int ItemIndex(EInspectItem item) {
    return static_cast<int>(item);
}
const char* ItemUnitText(EItemUnit unit); // "mm", "grey", ...
