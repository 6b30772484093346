#pragma once
// The teach pages' work on the station's live camera views (g_pCCDView1..3); a view that does
// not exist (yet) is skipped. GUI thread only.
#include "TeachViews.h"

class CTorvaneDoc;
class QDialog;
class QWidget;

class CStationTeachViews : public CTeachViews {
public:
    // doc gives the active camera view, whose overlay is cleared; it must outlive this object.
    explicit CStationTeachViews(CTorvaneDoc* doc) : m_pDoc(doc) {}

    void ShowHeadCircles(bool show) override;
    void ShowPatternRegion(bool show) override;
    void EditRoi(int camera, bool edit) override;
    void SaveShapes() override;
    void TakeRoi(int camera) override;
    void SaveRoi(int camera) override;
    QRect PatternRect() const override;
    long HeadImage() const override;

private:
    void ShowShapes(std::initializer_list<int> indexes, bool show);
    void ClearActiveOverlay();

    CTorvaneDoc* m_pDoc;
};

// The teach sheet over the document's product settings and the station's views.
QDialog* NewTeachSheet(CTorvaneDoc* doc, QWidget* parent);
