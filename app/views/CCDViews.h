#pragma once
// The six panes of the camera grid: three camera views, the auxiliary view CCDView4 (no display,
// zooms like CCD2), CCDView5 (a white grey display) and the empty CCDView6.
#include "CameraView.h"
#include "ImageRect.h"
#include "RoiRect.h"
#include "ShapeList.h"

class CStationTargets;

class CCDView1 : public CCameraView {
    Q_OBJECT
public:
    // `targets` must outlive the view.
    CCDView1(const CProductSettings& settings, CStationTargets& targets, QWidget* parent = nullptr);
    void OnInitialUpdate() override;

    // Locks (true) or clears the targets; the targets-shown flag is inverted first.
    void ShowTargets(bool lock);
    // Inverts the targets-shown flag and locks or clears after it, unless a lock or clear is
    // still running (then it does nothing). Locked with no target showing its picture, it
    // locks anew instead (the flag stays set). Runs on the GUI thread as a short timed
    // sequence.
    void StartToggleTargets();
    bool IsToggleRunning() const { return m_bToggleRunning; }

    // The three regions of interest ("C0", "C1", "R0") from and to the product's "ROI.ini".
    // LoadShapes appends to the list; the initial update calls it once.
    void LoadShapes();
    bool SaveShapes();
    // Bounding rectangle of shape `index` (0..2, not checked) in image pixels.
    ImageRect GetShapeRect(int index) const;

    CShapeList m_shapes;

protected:
    void OnImageMouseMove(QPoint image) override;
    void OnImageLButtonDown(QPoint image) override;
    void OnImageLButtonUp(QPoint image) override;

private:
    // Lock: shows the targets, saves the pictures, flashes the notice and, 100 ms later, loads
    // the pictures over the views. Clear: hides them and flashes the notice.
    void LockOrClear(bool lock);
    void LoadTargetsOverViews();
    // Why a lock cannot save its pictures now (an operator text), or empty when it can.
    QString TransientFolderProblem() const;
    // False, after telling the operator why, when a lock could not save its pictures.
    bool CanSavePictures();
    CStationTargets& m_targets;
    bool m_bToggleRunning = false;

signals:
    // The targets were locked (true: trigger or double-click, a part is in place) or cleared.
    void TargetsLocked(bool locked);
};

// A thread camera view (CCD2, CCD3): its region of interest (m_rcRoi, m_rcEdit, m_bEditRoi and
// the handle drags) comes from CRoiRect, its section in "ROI.ini" from its view number.
class CRoiRectView : public CCameraView, public CRoiRect {
    Q_OBJECT
public:
    CRoiRectView(const CProductSettings& settings, const Traits& traits, QWidget* parent);

    // m_rcRoi from and to section "Cammera_<view number>" of the product's "ROI.ini", kept
    // inside the image when read.
    void LoadRoi();
    bool SaveRoi();

protected:
    void OnImageMouseMove(QPoint image) override;
    void OnImageLButtonDown(QPoint image) override;
    void OnImageLButtonUp(QPoint image) override;
};

class CCDView2 : public CRoiRectView {
    Q_OBJECT
public:
    explicit CCDView2(const CProductSettings& settings, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView3 : public CRoiRectView {
    Q_OBJECT
public:
    explicit CCDView3(const CProductSettings& settings, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView4 : public CCameraView {
    Q_OBJECT
public:
    explicit CCDView4(const CProductSettings& settings, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

// Left double-clicks in any camera view lock or clear the targets through CCDView1.
void ForwardDoubleClickToCCDView1(CCameraView* view);

class CCDView5 : public QWidget {
    Q_OBJECT
public:
    explicit CCDView5(const CProductSettings& settings, QWidget* parent = nullptr);
    void OnInitialUpdate();
    CImlux m_imlux;

private:
    const CProductSettings& m_settings;
};

class CCDView6 : public QWidget {
    Q_OBJECT
public:
    explicit CCDView6(QWidget* parent = nullptr);
};
