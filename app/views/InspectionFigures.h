#pragma once
// Which live view draws which frame's figures of the last inspected part: the views that the
// capture slots feed in the layout (SlotFeed). GUI thread only.
#include "DisplayMode.h"
#include "PartFigures.h"

class CCameraView;
class CInspectionOverlay;
struct SStationViews;

// Replaces the figures on the camera views CCD1..CCD3 of `views`: slot 0's view gets the head
// frame's, slot 1's the side frame's; every other view's figures go. Figures with bShown false
// clear them all.
void ShowInspectionFigures(const SStationViews& views, const SPartFigures& figures,
                           DisplayMode mode);
// Marks the figures on every camera view as a past part's (faded, with its number and age).
void AgeInspectionFigures(const SStationViews& views);
// Removes the figures from every camera view (inspection off, another layout).
void ClearInspectionFigures(const SStationViews& views);
// The view's overlay, made on first use; null for a view without a display.
CInspectionOverlay* InspectionOverlayOf(CCameraView* view, bool make = true);
