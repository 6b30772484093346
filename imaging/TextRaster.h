// Rasterises a line of text into a mask for the overlay graphics. Internal.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace img::detail {

// A CV_8UC1 mask (255 on glyph pixels, 0 elsewhere) whose top-left is the text box's top-left;
// empty for empty text. Uses Qt's fonts (CJK included) when a QGuiApplication exists, else a
// built-in stroke font for ASCII. No anti-aliasing: overlay values are palette indices.
cv::Mat RenderText(const std::string& utf8);

} // namespace img::detail
