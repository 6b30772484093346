#pragma once
// The teach pages' work on the station's live camera views (CCD1..CCD3 as handed in); a view
// that does not exist (yet) is skipped. GUI thread only.
#include "StationViews.h"
#include "TeachViews.h"

#include <initializer_list>
#include <memory>

class CCameraView;
class CItemMeasurer;
class CProductSettings;
class QDialog;
class QWidget;

class CStationTeachViews : public CTeachViews {
public:
    explicit CStationTeachViews(const SStationViews& views) : m_views(views) {}
    void ShowHeadCircles(bool show) override;
    void ShowPatternRegion(bool show) override;
    void EditRoi(int camera, bool edit) override;
    bool SaveShapes() override;
    void TakeRoi(int camera) override;
    bool SaveRoi(int camera) override;
    QRect PatternRect() const override;
    long HeadImage() const override;

private:
    void ShowShapes(std::initializer_list<int> indexes, bool show);
    // The overlay of the view that shows the regions being hidden (never another view's).
    static void ClearOverlay(CCameraView* view);
    CRoiRect* RoiOf(int camera) const;
    CCameraView* ViewOf(int camera) const;
    SStationViews m_views;
};

// The teach sheet over the product settings and the station's views `views`; `measurer` (null while
// inspection is off) measures the live pictures for "测试" and "校正".
QDialog* NewTeachSheet(CProductSettings* settings, const SStationViews& views, QWidget* parent,
                       std::unique_ptr<CItemMeasurer> measurer = nullptr);
