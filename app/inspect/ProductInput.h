#pragma once
// What the engine needs of the current product, taken on the GUI thread at a trigger so the
// worker never reads settings the teach sheet may be saving: the item table, the regions of
// "ROI.ini", the taught head pattern as a grey picture, and how the views turn the frames.
#include "InspectionTypes.h"

class CProductSettings;

// Items, regions and pattern of the product; the frames are left empty.
SInspectionInput ProductInspectionInput(const CProductSettings& settings);
