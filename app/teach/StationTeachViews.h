#pragma once
// The teach pages' work on the station's live camera views (g_pCCDView1..3); a view that does
// not exist (yet) is skipped. GUI thread only.
#include "TeachViews.h"

#include <QPointer>

class CCameraView;
class CProductSettings;
class QDialog;
class QWidget;

class CStationTeachViews : public CTeachViews {
public:
    // `activeView` is the camera view last clicked, whose overlay is cleared; its holder must
    // outlive this object.
    explicit CStationTeachViews(const QPointer<CCameraView>& activeView)
        : m_activeView(activeView) {}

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
    void ClearActiveOverlay();

    const QPointer<CCameraView>& m_activeView;
};

// The teach sheet over the product settings and the station's views.
QDialog* NewTeachSheet(CProductSettings* settings, const QPointer<CCameraView>& activeView,
                       QWidget* parent);
