#pragma once
// Where the teach page draws the head pattern: the pattern is halved until it fits the frame,
// and the display zoom steps 1, -2, -3, ... with each halving.
#include <QRect>

struct PatternFit {
    QRect frame;  // the halved pattern's size, centred in the original frame
    int zoom = 1; // zoom of the pattern display
};

// A pattern of width x height in the frame. Sizes below 1 (no model) keep the frame as it is
// at zoom 1.
PatternFit FitPattern(double width, double height, const QRect& frame);
