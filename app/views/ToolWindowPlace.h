#pragma once
// Where a tool window opens over the full-screen station: beside the live picture it edits,
// never over it where there is room, and fully on the screen. Pure geometry (global
// coordinates), so a table of layouts tests it.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// The top-left corner for a window of `window` (frame included) inside `screen` (the room for
// windows: the screen above the status strip). It covers as little as it can of `edited` (the
// visible picture of the view being edited), then of `others` (the other pictures shown): an
// uncovered picture counts four times as much for `edited` as for the others. Tried in this
// order, the first of the least cover wins: beside `edited` (right, left, below, above), over
// each of `others`, the screen's four corners. A window larger than `screen` starts at its
// top-left corner. An empty `edited` keeps only `others` clear.
QPoint PlaceToolWindow(const QSize& window, const QRect& screen, const QRect& edited,
                       const std::vector<QRect>& others);
