#include "PatternFit.h"

PatternFit FitPattern(double width, double height, const QRect& frame) {
    PatternFit fit;
    if (!(width >= 1 && height >= 1)) { // also refuses NaN
        fit.frame = frame;
        return fit;
    }
    // Each halving brings the size closer to the frame; a frame of at least 1 x 1 ends the loop.
    while ((width > frame.width() || height > frame.height()) && (width >= 1 || height >= 1)) {
        width /= 2;
        height /= 2;
        fit.zoom = fit.zoom == 1 ? -2 : fit.zoom - 1;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    fit.frame =
        QRect(frame.left() + (frame.width() - w) / 2, frame.top() + (frame.height() - h) / 2, w, h);
    return fit;
}
