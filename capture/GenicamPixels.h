#pragma once
// The pixel formats the capture service takes from GenICam cameras, and their conversion to
// the packed B G R picture that goes on through the capture pipeline. Pure code: no camera.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

enum class EGenicamPixels {
    kMono8,
    kMono16, // full 16-bit scale; shown as its upper 8 bits
    kRgb8,
    kBgr8,
    kBayerRG8, // named by the colour of the first two pixels of the first row (PFNC)
    kBayerGR8,
    kBayerGB8,
    kBayerBG8,
};

// The format for a GenICam PixelFormat value (PFNC code, e.g. 0x01080001 = Mono8); nullopt
// for a format the service does not convert (packed 10/12-bit, YUV, ...).
std::optional<EGenicamPixels> GenicamPixelsFromCode(std::uint32_t pfncCode);
// "Mono8", "BayerRG8", ... for messages.
std::string DescribeGenicamPixels(EGenicamPixels pixels);
// Bytes of one packed row.
std::size_t GenicamRowBytes(EGenicamPixels pixels, int width);

// Converts one packed frame (rows of GenicamRowBytes, no padding) of width x height into
// `bgr`, which must already be width x height CV_8UC3 (it may wrap foreign memory). Bayer
// mosaics are interpolated (bilinear, every pixel gets all three colours). False, leaving
// `bgr` untouched, when `bytes` is smaller than the frame or the sizes do not fit.
bool ConvertToBgr(EGenicamPixels pixels, const unsigned char* data, std::size_t bytes, int width,
                  int height, cv::Mat& bgr);
