#pragma once
// The station's camera views as the main frame made them, handed to those above the views that
// reach them (the document, the main view, the teach sheet's work on the live views). A view
// that is gone, or was never made, reads null. GUI thread only.
#include "CCDViews.h"

#include <QPointer>

struct SStationViews {
    QPointer<CCDView1> pView1;
    QPointer<CCDView2> pView2;
    QPointer<CCDView3> pView3;
    QPointer<CCDView4> pView4;
};
