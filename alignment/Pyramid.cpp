/*
 * Builds a grey pyramid by repeated area halving, then normalises the levels from firstLevel on.
 * Mean and spread are measured on firstLevel alone and applied to the coarser levels too, so all
 * share one brightness mapping.
 */
#include "Pyramid.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {
constexpr double kMinSpreadGrey = 1.0;
constexpr int kMinSidePx = 32;
} // namespace

std::vector<SPyramidLevel> BuildPyramid(const cv::Mat& picture, int coarseSidePx, int firstLevel) {
    if (picture.empty() || picture.depth() != CV_8U ||
        (picture.channels() != 1 && picture.channels() != 3)) {
        return {};
    }
    // Halving works on 8-bit grey (cheap); only the levels used become float.
    std::vector<cv::Mat> grey(1);
    if (picture.channels() == 3) {
        cv::cvtColor(picture, grey[0], cv::COLOR_BGR2GRAY);
    } else {
        grey[0] = picture;
    }
    std::vector<SPyramidLevel> levels(1);
    const cv::Size full = picture.size();
    while (true) {
        const cv::Size size = grey.back().size();
        // Rounds up, so an odd side scales by slightly less than 2: 101 pixels become 51, 101 / 51
        // = 1.98.
        const cv::Size half((size.width + 1) / 2, (size.height + 1) / 2);
        if (std::max(size.width, size.height) <= coarseSidePx ||
            std::min(half.width, half.height) < kMinSidePx) {
            break;
        }
        // Must precede the resize, whose references into the vector would dangle if it grew later.
        grey.emplace_back();
        cv::resize(grey[grey.size() - 2], grey.back(), half, 0, 0, cv::INTER_AREA);
        SPyramidLevel level;
        level.scaleX = double(full.width) / half.width;
        level.scaleY = double(full.height) / half.height;
        levels.push_back(level);
    }
    // Past the coarsest level, that level is used; firstLevel must not be negative.
    firstLevel = std::min(firstLevel, int(levels.size()) - 1);
    cv::Scalar mean, spread;
    cv::meanStdDev(grey[firstLevel], mean, spread);
    if (spread[0] < kMinSpreadGrey) {
        return {};
    }
    for (size_t i = size_t(firstLevel); i < levels.size(); ++i) {
        grey[i].convertTo(levels[i].image, CV_32F, 1.0 / spread[0], -mean[0] / spread[0]);
    }
    return levels;
}
