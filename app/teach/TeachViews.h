#pragma once
// What the teach pages do on the camera views: show and edit the regions of interest, save
// them, and hand out the head camera's image and pattern region. The station's implementation
// works on the live views; a page never reaches a view itself. GUI thread only.
#include <QRect>

class CTeachViews {
public:
    virtual ~CTeachViews() = default;

    // CCD1's circles "C0" and "C1": shown and drawn, or hidden with CCD1's overlay cleared.
    virtual void ShowHeadCircles(bool show) = 0;
    // CCD1's rectangle "R0", the pattern region, the same way.
    virtual void ShowPatternRegion(bool show) = 0;
    // CCD2 (camera 1) or CCD3 (camera 2): edit on starts from the stored rectangle and draws
    // it with its handles; edit off clears that view's overlay.
    virtual void EditRoi(int camera, bool edit) = 0;

    // Writes CCD1's three shapes to "ROI.ini"; false when the file could not be written.
    virtual bool SaveShapes() = 0;
    // Takes the edited rectangle of CCD2 or CCD3 over as its stored one.
    virtual void TakeRoi(int camera) = 0;
    // Writes the stored rectangle of CCD2 or CCD3 to "ROI.ini"; false when it could not be
    // written.
    virtual bool SaveRoi(int camera) = 0;

    // Unrotated bounding box of "R0" in CCD1 image pixels; empty when there is no CCD1 view.
    virtual QRect PatternRect() const = 0;
    // CCD1's current image buffer, 0 when there is no CCD1 view.
    virtual long HeadImage() const = 0;
};
