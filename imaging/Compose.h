// Turns a buffer and its overlay into screen pixels at a zoom. Internal; pure, no widgets.
#pragma once

#include <QImage>
#include <QRect>

#include <opencv2/core.hpp>

#include <cstdint>

namespace img::detail {

struct Layers {
    cv::Mat image;                      // CV_8UC3 (B,G,R) or CV_8UC1; may be empty
    cv::Mat overlay;                    // CV_8UC1 palette indices; empty for none
    const std::uint32_t* lut = nullptr; // 256 entries 0xFFRRGGBB, needed with an overlay
    int key = 0;                        // overlay value that lets the image through
    long zoomX = 1, zoomY = 1;          // n > 0: n x n per pixel; n < 0: every |n|-th pixel
};

// Size on screen of an image of `size` at the zoom.
QSize ShownSize(cv::Size size, long zoomX, long zoomY);

// Fills `out` (Format_RGB32, area's size) with the shown pixels of `area`, which must lie
// inside ShownSize of the image.
void Compose(const Layers& layers, const QRect& area, QImage* out);

} // namespace img::detail
