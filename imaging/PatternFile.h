// The model file format of the pattern models. Internal.
//
// Little-endian: magic "TVPATMOD", u32 version (1), u32 type, u32 width, u32 height, u32 count
// of values, count x (i32 code, f64 value), width x height template bytes (rows top first),
// u32 FNV-1a checksum of everything before it.
#pragma once

#include <opencv2/core.hpp>

#include <map>
#include <string>
#include <vector>

namespace img::detail {

struct PatternRecord {
    long type = 0;
    cv::Mat grey; // CV_8UC1
    std::map<long, double> values;
};

std::vector<std::uint8_t> EncodePattern(const PatternRecord& record);
// False (with the reason) for anything but an intact file of this format.
bool DecodePattern(const std::vector<std::uint8_t>& bytes, PatternRecord* record, std::string* why);

} // namespace img::detail
