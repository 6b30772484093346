#pragma once
// The six panes of the camera grid: three camera views, the auxiliary view CCDView4 (no display,
// zooms like CCD2), CCDView5 (a white grey display) and the empty CCDView6.
#include "CameraView.h"

class CCDView1 : public CCameraView {
    Q_OBJECT
public:
    explicit CCDView1(CTorvaneDoc* doc, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView2 : public CCameraView {
    Q_OBJECT
public:
    explicit CCDView2(CTorvaneDoc* doc, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView3 : public CCameraView {
    Q_OBJECT
public:
    explicit CCDView3(CTorvaneDoc* doc, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView4 : public CCameraView {
    Q_OBJECT
public:
    explicit CCDView4(CTorvaneDoc* doc, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class CCDView5 : public QWidget {
    Q_OBJECT
public:
    explicit CCDView5(CTorvaneDoc* doc, QWidget* parent = nullptr);
    void OnInitialUpdate();
    CImlux m_imlux;

private:
    CTorvaneDoc* m_pDoc;
};

class CCDView6 : public QWidget {
    Q_OBJECT
public:
    explicit CCDView6(QWidget* parent = nullptr);
};
