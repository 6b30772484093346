/*
 * Draws a part's truth, optionally with a set axis angle, and turns its rendered side view into a
 * degraded grey picture. The effects run in floating point as light, blur, noise, so the blur does
 * not smooth the noise and rounding happens once, at the end.
 */
#include "DegradedSide.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

SPartTruth SideTruth(std::uint32_t seed, std::int64_t number, const SPartOptions& options,
                     const SSideAngle& angle) {
    SPartTruth truth = DrawPartTruth(seed, number, options);
    // Replaced after the draw, so the part's other values stay those of its seed and number.
    if (angle.bFixed)
        truth.sidePose.angleDeg = angle.dDeg;
    return truth;
}

cv::Mat DegradedSideView(const SPartTruth& truth, const SSideCondition& condition,
                         std::uint64_t seed) {
    cv::Mat colour, grey, light;
    RenderSideView(truth, colour);
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(light, CV_32F);
    cv::RNG rng(seed ? seed : 1);
    if (condition.dGradientShare > 0) {
        // Light falling off linearly in a random direction, through the picture's middle.
        const double direction = rng.uniform(0.0, 2 * CV_PI);
        const double dx = std::cos(direction), dy = std::sin(direction);
        // The farthest corner lies exactly this far along the direction, which keeps the factor
        // within 1 - g to 1 + g. In a 640 x 480 picture lit along x it is 320.
        const double reach = 0.5 * (std::abs(dx) * light.cols + std::abs(dy) * light.rows);
        for (int y = 0; y < light.rows; ++y) {
            float* row = light.ptr<float>(y);
            for (int x = 0; x < light.cols; ++x) {
                const double along = (x - light.cols / 2.0) * dx + (y - light.rows / 2.0) * dy;
                row[x] *= static_cast<float>(1 + condition.dGradientShare * along / reach);
            }
        }
    }
    if (condition.dBlurSigma > 0)
        cv::GaussianBlur(light, light, cv::Size(), condition.dBlurSigma);
    if (condition.dNoiseSigma > 0) {
        cv::Mat noise(light.size(), CV_32F);
        rng.fill(noise, cv::RNG::NORMAL, 0, condition.dNoiseSigma);
        light += noise;
    }
    cv::Mat out;
    light.convertTo(out, CV_8U); // rounds and saturates
    return out;
}
