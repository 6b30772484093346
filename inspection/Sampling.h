#pragma once
// Small helpers on grey pictures: sub-pixel samples and level crossings along a profile.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

// Bilinear sample of an 8-bit grey picture; false when (x, y) lies outside its pixel centres.
inline bool SampleBilinear(const cv::Mat& grey, double x, double y, float* value) {
    if (!(x >= 0.0 && y >= 0.0 && x <= grey.cols - 1 && y <= grey.rows - 1))
        return false;
    const int x0 = std::min(static_cast<int>(x), grey.cols - 2 < 0 ? 0 : grey.cols - 2);
    const int y0 = std::min(static_cast<int>(y), grey.rows - 2 < 0 ? 0 : grey.rows - 2);
    const int x1 = std::min(x0 + 1, grey.cols - 1), y1 = std::min(y0 + 1, grey.rows - 1);
    const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
    const std::uint8_t* r0 = grey.ptr<std::uint8_t>(y0);
    const std::uint8_t* r1 = grey.ptr<std::uint8_t>(y1);
    const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
    const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
    *value = top + (bottom - top) * fy;
    return true;
}

// The position (in samples, fractional) nearest `around` where the profile crosses `level`
// between indices `from` and `to` (inclusive); -1 when it does not cross there.
double CrossingNear(const std::vector<float>& profile, int from, int to, double around,
                    double level);

// Otsu's threshold of the pixels of an 8-bit picture and the mean grey of the two classes.
struct SGreyClasses {
    double dThreshold = 0; // pixels <= threshold are the dark class
    double dDark = 0;
    double dBright = 0;
    bool bValid = false; // both classes hold pixels
};
SGreyClasses SplitGreyClasses(const cv::Mat& grey, const cv::Mat& mask = cv::Mat());

// An 8-bit grey view of a frame: grey as it is, BGR converted; empty for other types.
cv::Mat ToGrey(const cv::Mat& frame);
// Whether ToGrey takes the frame (8-bit, one or three channels, not empty).
inline bool IsUsableFrame(const cv::Mat& frame) {
    return !frame.empty() && frame.depth() == CV_8U &&
           (frame.channels() == 1 || frame.channels() == 3);
}
