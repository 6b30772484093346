// Left-right mirroring of packed 3-byte pixels, the hot path of flipped camera views. Internal.
#pragma once

#include <opencv2/core.hpp>

namespace img::detail {

// dst = src mirrored left to right; CV_8UC3 of equal size, not sharing pixels.
void MirrorLeftRight3(const cv::Mat& src, cv::Mat& dst);

} // namespace img::detail
