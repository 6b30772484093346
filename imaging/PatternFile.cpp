/*
 * Turns a PatternRecord into the bytes of a model file and back. Numbers are written and read byte
 * by byte, so the integer layout does not depend on the machine's byte order. Decoding checks
 * magic, version, header ranges, exact length and checksum in that order and only then reads
 * values and pixels. U32 and F64 do not check bounds themselves; they rely on those earlier
 * checks.
 */
#include "imaging/PatternFile.h"

#include <cstring>

namespace img::detail {
namespace {

constexpr char kMagic[8] = {'T', 'V', 'P', 'A', 'T', 'M', 'O', 'D'};
constexpr std::uint32_t kVersion = 1;
// Together with kMaxValues this bounds the length computed in DecodePattern: at most 16384 x 16384
// + 64 x 12 + 32 = 268436256 bytes, which fits even a 32-bit size_t.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint32_t kMaxValues = 64;

std::uint32_t Fnv1a(const std::uint8_t* data, size_t size) {
    std::uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void PutDouble(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Bounds-checked little-endian reader.
struct Reader {
    const std::vector<std::uint8_t>& bytes;
    size_t pos = 0;
    bool Has(size_t n) const { return bytes.size() - pos >= n && pos <= bytes.size(); }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes[pos + i]) << (8 * i);
        pos += 4;
        return v;
    }
    double F64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t(bytes[pos + i]) << (8 * i);
        pos += 8;
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
};

} // namespace

std::vector<std::uint8_t> EncodePattern(const PatternRecord& record) {
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    Put32(out, kVersion);
    Put32(out, std::uint32_t(record.type));
    Put32(out, std::uint32_t(record.grey.cols));
    Put32(out, std::uint32_t(record.grey.rows));
    Put32(out, std::uint32_t(record.values.size()));
    for (const auto& [code, value] : record.values) {
        Put32(out, std::uint32_t(std::int32_t(code)));
        PutDouble(out, value);
    }
    // Copied row by row because a matrix may have gaps between its rows, which must not get into
    // the file.
    for (int y = 0; y < record.grey.rows; ++y) {
        const std::uint8_t* row = record.grey.ptr<std::uint8_t>(y);
        out.insert(out.end(), row, row + record.grey.cols);
    }
    Put32(out, Fnv1a(out.data(), out.size()));
    return out;
}

bool DecodePattern(const std::vector<std::uint8_t>& bytes, PatternRecord* record,
                   std::string* why) {
    Reader r{bytes};
    // 24 is five header fields of 4 bytes plus the 4-byte checksum, so the header reads below stay
    // inside the data.
    if (!r.Has(sizeof kMagic + 24) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return *why = "not a pattern model file", false;
    r.pos = sizeof kMagic;
    std::uint32_t version = r.U32();
    if (version != kVersion)
        return *why = "model file version " + std::to_string(version) + " is unknown", false;
    // The declarators are evaluated from left to right, so their order here is the field order of
    // the file.
    std::uint32_t type = r.U32(), width = r.U32(), height = r.U32(), count = r.U32();
    if (width < 2 || height < 2 || width > kMaxSide || height > kMaxSide || count > kMaxValues)
        return *why = "model file header is out of range", false;
    // r.pos is 28 at this point; a 2 x 2 model with one value gives 28 + 12 + 4 + 4 = 48 bytes.
    const size_t expected = r.pos + size_t(count) * 12 + size_t(width) * size_t(height) + 4;
    if (bytes.size() != expected)
        return *why = "model file is truncated or has extra bytes", false;
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= std::uint32_t(bytes[expected - 4 + i]) << (8 * i);
    if (stored != Fnv1a(bytes.data(), expected - 4))
        return *why = "model file checksum does not match", false;
    PatternRecord result;
    result.type = long(type);
    for (std::uint32_t i = 0; i < count; ++i) {
        long code = long(std::int32_t(r.U32()));
        result.values[code] = r.F64();
    }
    // A newly allocated matrix has no gaps between rows, so one memcpy fills it.
    result.grey = cv::Mat(int(height), int(width), CV_8UC1);
    std::memcpy(result.grey.data, bytes.data() + r.pos, size_t(width) * height);
    *record = std::move(result);
    return true;
}

} // namespace img::detail
