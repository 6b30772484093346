#pragma once
// The status-bar panes the camera views and the main view write to.

enum StatusPaneId : int {
    ID_PANE_CCD1 = 61446,
    ID_PANE_CCD2 = 61447,
    ID_PANE_CCD3 = 61448,
    ID_PANE_CCD4 = 61449,
    ID_PANE_CLOCK = 61450,
};
