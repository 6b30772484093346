/*
 * Maps PFNC pixel codes to the formats that can be converted, and turns one packed frame into B G
 * R with OpenCV. GenicamPixelsFromCode is the gate: a code it does not list ends there.
 * GenicamRowBytes gives the row size on which ConvertToBgr bases its length check before it reads
 * the frame. Nothing is kept between calls.
 */
#include "GenicamPixels.h"

#include <opencv2/imgproc.hpp>

namespace {

// PFNC codes as the GigE Vision and USB3 Vision standards give them.
constexpr std::uint32_t kPfncMono8 = 0x01080001;
constexpr std::uint32_t kPfncMono16 = 0x01100007;
constexpr std::uint32_t kPfncRgb8 = 0x02180014;
constexpr std::uint32_t kPfncBgr8 = 0x02180015;
constexpr std::uint32_t kPfncBayerGR8 = 0x01080008;
constexpr std::uint32_t kPfncBayerRG8 = 0x01080009;
constexpr std::uint32_t kPfncBayerGB8 = 0x0108000A;
constexpr std::uint32_t kPfncBayerBG8 = 0x0108000B;

// OpenCV names a mosaic by the second row's first two pixels, one row and column further
// than PFNC does: PFNC RG is OpenCV's BG, and so on.
int BayerCode(EGenicamPixels pixels) {
    // With rows R G R G and G B G B, one step down and one right lands on B G, hence the BG code
    // for kBayerRG8. A wrong pairing would swap red and blue or misplace green.
    switch (pixels) {
    case EGenicamPixels::kBayerRG8:
        return cv::COLOR_BayerBG2BGR;
    case EGenicamPixels::kBayerGR8:
        return cv::COLOR_BayerGB2BGR;
    case EGenicamPixels::kBayerGB8:
        return cv::COLOR_BayerGR2BGR;
    default:
        return cv::COLOR_BayerRG2BGR; // kBayerBG8
    }
}

} // namespace

std::optional<EGenicamPixels> GenicamPixelsFromCode(std::uint32_t pfncCode) {
    switch (pfncCode) {
    case kPfncMono8:
        return EGenicamPixels::kMono8;
    case kPfncMono16:
        return EGenicamPixels::kMono16;
    case kPfncRgb8:
        return EGenicamPixels::kRgb8;
    case kPfncBgr8:
        return EGenicamPixels::kBgr8;
    case kPfncBayerRG8:
        return EGenicamPixels::kBayerRG8;
    case kPfncBayerGR8:
        return EGenicamPixels::kBayerGR8;
    case kPfncBayerGB8:
        return EGenicamPixels::kBayerGB8;
    case kPfncBayerBG8:
        return EGenicamPixels::kBayerBG8;
    default:
        return std::nullopt;
    }
}

std::string DescribeGenicamPixels(EGenicamPixels pixels) {
    switch (pixels) {
    case EGenicamPixels::kMono8:
        return "Mono8";
    case EGenicamPixels::kMono16:
        return "Mono16";
    case EGenicamPixels::kRgb8:
        return "RGB8";
    case EGenicamPixels::kBgr8:
        return "BGR8";
    case EGenicamPixels::kBayerRG8:
        return "BayerRG8";
    case EGenicamPixels::kBayerGR8:
        return "BayerGR8";
    case EGenicamPixels::kBayerGB8:
        return "BayerGB8";
    case EGenicamPixels::kBayerBG8:
        return "BayerBG8";
    }
    return "?";
}

std::size_t GenicamRowBytes(EGenicamPixels pixels, int width) {
    // A negative width counts as 0, since the cast would otherwise wrap to a huge size. For width
    // 640 the rows are 640 bytes for Mono8 and Bayer, 1280 for Mono16 and 1920 for RGB8.
    const auto w = static_cast<std::size_t>(width > 0 ? width : 0);
    switch (pixels) {
    case EGenicamPixels::kMono16:
        return w * 2;
    case EGenicamPixels::kRgb8:
    case EGenicamPixels::kBgr8:
        return w * 3;
    default:
        return w;
    }
}

bool ConvertToBgr(EGenicamPixels pixels, const unsigned char* data, std::size_t bytes, int width,
                  int height, cv::Mat& bgr) {
    // The target must already fit exactly: OpenCV would otherwise allocate new memory for it, and
    // the foreign memory that `bgr` may wrap would stay unwritten. Surplus input is accepted: 640
    // x 480 Mono8 needs 307200 bytes, and a longer buffer passes.
    if (data == nullptr || width <= 0 || height <= 0 || bgr.cols != width || bgr.rows != height ||
        bgr.type() != CV_8UC3 ||
        bytes < GenicamRowBytes(pixels, width) * static_cast<std::size_t>(height)) {
        return false;
    }
    auto* pixelsIn = const_cast<unsigned char*>(data); // the wrapping Mats below only read
    switch (pixels) {
    case EGenicamPixels::kMono8:
        cv::cvtColor(cv::Mat(height, width, CV_8UC1, pixelsIn), bgr, cv::COLOR_GRAY2BGR);
        break;
    case EGenicamPixels::kMono16: {
        cv::Mat grey;
        // convertTo rounds and saturates, so 65535 / 256 = 255.996 ends as 255 and does not wrap
        // to 0.
        cv::Mat(height, width, CV_16UC1, pixelsIn).convertTo(grey, CV_8U, 1.0 / 256.0);
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        break;
    }
    case EGenicamPixels::kRgb8:
        cv::cvtColor(cv::Mat(height, width, CV_8UC3, pixelsIn), bgr, cv::COLOR_RGB2BGR);
        break;
    case EGenicamPixels::kBgr8:
        // copyTo writes into the memory `bgr` already has; an assignment would only point its
        // header at the input buffer.
        cv::Mat(height, width, CV_8UC3, pixelsIn).copyTo(bgr);
        break;
    default:
        // The four Bayer formats end here. A new format needs its own case above, or it is read as
        // an 8-bit mosaic.
        cv::cvtColor(cv::Mat(height, width, CV_8UC1, pixelsIn), bgr, BayerCode(pixels));
        break;
    }
    return true;
}
