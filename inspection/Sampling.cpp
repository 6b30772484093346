/*
 * Finds where a grey profile crosses a level, splits a picture's pixels into dark and bright
 * classes by Otsu's method, and brings frames to one 8-bit channel. The functions share no state.
 * Failure shows in the result: -1, bValid left false, or an empty matrix. SplitGreyClasses takes
 * the one-channel 8-bit form that ToGrey gives.
 */
#include "Sampling.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

double CrossingNear(const std::vector<float>& profile, int from, int to, double around,
                    double level) {
    from = std::max(from, 0);
    // Stops at the last index because the loop reads k + 1; an empty profile gives -1 here, so no
    // pass runs.
    to = std::min(to, static_cast<int>(profile.size()) - 1);
    double best = -1.0, bestDistance = 1e30;
    for (int k = from; k < to; ++k) {
        const double a = profile[k] - level, b = profile[k + 1] - level;
        if ((a <= 0 && b > 0) || (a >= 0 && b < 0)) {
            // Linear between the two samples: level 100 with 90 and 130 at k = 3 gives a = -10, b
            // = 30 and 3.25.
            const double at = k + a / (a - b);
            if (std::abs(at - around) < bestDistance) {
                bestDistance = std::abs(at - around);
                best = at;
            }
        }
    }
    return best;
}

SGreyClasses SplitGreyClasses(const cv::Mat& grey, const cv::Mat& mask) {
    SGreyClasses classes;
    if (grey.empty() || grey.type() != CV_8UC1)
        return classes;
    double histogram[256] = {};
    // Four tables, a pixel in each by turns: neighbouring pixels mostly share a grey, and
    // counting them in one table made each count wait for the last one's store. Whole counts,
    // so the sum of the four is exactly the one table's.
    int counts[4][256] = {};
    for (int y = 0; y < grey.rows; ++y) {
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        // A mask must be 8-bit and cover grey's rows and columns.
        const std::uint8_t* m = mask.empty() ? nullptr : mask.ptr<std::uint8_t>(y);
        int x = 0;
        for (; x + 4 <= grey.cols; x += 4) {
            for (int k = 0; k < 4; ++k)
                counts[k][row[x + k]] += m ? m[x + k] != 0 : 1;
        }
        for (; x < grey.cols; ++x)
            counts[0][row[x]] += m ? m[x] != 0 : 1;
    }
    for (int g = 0; g < 256; ++g)
        histogram[g] = counts[0][g] + counts[1][g] + counts[2][g] + counts[3][g];
    double total = 0, sum = 0;
    for (int g = 0; g < 256; ++g) {
        total += histogram[g];
        sum += g * histogram[g];
    }
    double darkCount = 0, darkSum = 0, bestSpread = -1;
    for (int t = 0; t < 255; ++t) {
        darkCount += histogram[t];
        darkSum += t * histogram[t];
        const double brightCount = total - darkCount;
        // An empty class has no mean; a picture of one grey always ends here and stays invalid.
        if (darkCount == 0 || brightCount == 0)
            continue;
        const double dark = darkSum / darkCount, bright = (sum - darkSum) / brightCount;
        const double spread = darkCount * brightCount * (bright - dark) * (bright - dark);
        // Strict, so the lowest of equal thresholds stays: three pixels of 10 and one of 50 score
        // 4800 for t from 10 to 49, and 10 is kept.
        if (spread > bestSpread) {
            bestSpread = spread;
            classes.dThreshold = t;
            classes.dDark = dark;
            classes.dBright = bright;
            classes.bValid = true;
        }
    }
    return classes;
}

cv::Mat ToGrey(const cv::Mat& frame) {
    if (frame.empty() || frame.depth() != CV_8U)
        return cv::Mat();
    // Shares the frame's pixels: writing to the result changes the frame.
    if (frame.channels() == 1)
        return frame;
    if (frame.channels() != 3)
        return cv::Mat();
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}
