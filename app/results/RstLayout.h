#pragma once
// Where the two results grids lie in the view and which rows of the results grid belong to
// which camera. Plain numbers, so tests can check them without widgets.
#include <QRect>

#include <array>

constexpr int kCameraColumnWidthPx = 652; // the camera pane column left of the results view
constexpr int kUpperRowHeightPx = 485;    // the upper pane row that holds the results view

// Statistics grid: at the view's origin, screen width - 652 - 30 wide, (485 - 10) / 3 high.
QRect StatGridRect(int screenWidthPx);
// Results grid: 5 pixels below the statistics grid, as wide, 485 - 158 - 3 high.
QRect ResultGridRect(const QRect& statGrid);

// Checked item count of CCD1, CCD2, CCD3.
using CItemCounts = std::array<int, 3>;
// Header row, two title rows per camera and one row per checked item.
int ResultRowCount(const CItemCounts& counts);
// The first of the two title rows of a camera (0 = CCD1): 1, N1 + 3, N1 + N2 + 5.
int TitleRow(int camera, const CItemCounts& counts);
