/*
 * Draws one frame of a synthetic picture with OpenCV, later shapes covering earlier ones. Nothing
 * is remembered between calls: positions follow from frameCount and the size alone.
 */
#include "SimTestPicture.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

void PaintSimTestPicture(unsigned char* pixels, int width, int height, int cardNumber,
                         int frameCount) {
    // Wraps the caller's memory without copying or owning it, so drawing writes straight into it;
    // rows are width * 3 bytes with no padding.
    cv::Mat picture(height, width, CV_8UC3, pixels);
    // Each card its own background, so two cards side by side are told apart at a glance.
    const cv::Scalar background =
        cardNumber % 2 == 1 ? cv::Scalar(110, 60, 20) : cv::Scalar(30, 100, 40);
    picture.setTo(background);
    const int bandHeight = std::min(8, height);
    picture(cv::Rect(0, 0, width, bandHeight)).setTo(cv::Scalar(255, 255, 255));

    // A bar sweeping left to right and a ball bouncing up and down.
    const int barX = (frameCount * 6) % std::max(1, width);
    // The rectangle may reach past the right and bottom edges; OpenCV clips it to the picture.
    cv::rectangle(picture, cv::Rect(barX, bandHeight, std::max(2, width / 32), height),
                  cv::Scalar(0, 200, 255), cv::FILLED);
    // The phase runs up to span and is then mirrored. At height 240 span is 184: frame 46 puts the
    // ball at its lowest, y 212, and frame 50 has phase 200, mirrored to 168, so y 196.
    const int span = std::max(1, height - 2 * bandHeight - 40);
    const int phase = (frameCount * 4) % (2 * span);
    const int ballY = bandHeight + 20 + (phase < span ? phase : 2 * span - phase);
    cv::circle(picture, cv::Point(width * 3 / 4, ballY), std::max(4, height / 16),
               cv::Scalar(60, 60, 230), cv::FILLED, cv::LINE_AA);

    const double scale = std::max(0.4, width / 160.0);
    const std::string label = "CARD " + std::to_string(cardNumber);
    int baseline = 0;
    const cv::Size size = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, scale, 3, &baseline);
    // putText takes the text's bottom-left corner, hence the added text height.
    cv::putText(picture, label, cv::Point((width - size.width) / 2, (height + size.height) / 2),
                cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(255, 255, 255), 3, cv::LINE_AA);
    cv::putText(picture, "SIMULATED  frame " + std::to_string(frameCount),
                cv::Point(8, height - 10), cv::FONT_HERSHEY_SIMPLEX, scale / 4,
                cv::Scalar(220, 220, 220), 1, cv::LINE_AA);
}
