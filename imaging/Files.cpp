// Image files: BMP, TIFF and raw loads into existing buffers, BMP saves.
#include "imaging/Pixels.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace img {

using namespace detail;

namespace {

constexpr std::streamoff kMaxFileBytes = std::streamoff(1) << 30;

enum class Format { Raw, Bmp, Tiff, Unknown };

std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

Format Detect(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string ext = LowerExtension(path);
    if (ext == "raw")
        return Format::Raw;
    if (ext == "bmp" || ext == "dib")
        return Format::Bmp;
    if (ext == "tif" || ext == "tiff")
        return Format::Tiff;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return Format::Bmp;
    if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42) ||
                              (bytes[0] == 'M' && bytes[1] == 'M' && bytes[3] == 42)))
        return Format::Tiff;
    return Format::Unknown;
}

bool ReadAll(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return *why = "cannot open " + path, false;
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes)
        return *why = "unreadable or too large: " + path, false;
    bytes->resize(size_t(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size))
        return *why = "read error: " + path, false;
    return true;
}

std::int32_t Le32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// The size in a BMP header, checked before decoding so a forged size allocates nothing.
bool BmpSize(const std::vector<std::uint8_t>& b, long* width, long* height) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    std::int32_t headerSize = Le32(&b[14]);
    if (headerSize == 12) {
        *width = b[18] | b[19] << 8;
        *height = b[20] | b[21] << 8;
        return true;
    }
    if (headerSize < 40 || b.size() < 26)
        return false;
    if (b.size() < 34)
        return false;
    *width = Le32(&b[18]);
    *height = std::labs(long(Le32(&b[22])));
    // Uncompressed pixel rows must all be in the file; decoders differ on short files.
    const long bits = b[28] | b[29] << 8;
    const std::int32_t compression = Le32(&b[30]);
    if ((compression == 0 || compression == 3) && *width > 0 && *width < (1L << 16) &&
        *height < (1L << 16)) {
        const long long stride = ((long long)*width * bits + 31) / 32 * 4;
        const long long end = (long long)std::uint32_t(Le32(&b[10])) + stride * *height;
        if (end > (long long)b.size())
            return false;
    }
    return true;
}

// Decoded pixels converted to the buffer's number of bands; empty on failure.
cv::Mat Decode(const std::vector<std::uint8_t>& bytes, int bands, std::string* why) {
    cv::Mat decoded;
    try {
        decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        *why = std::string("cannot decode: ") + e.what();
        return {};
    }
    if (decoded.empty())
        return *why = "cannot decode the file", cv::Mat();
    if (decoded.depth() != CV_8U)
        return *why = "only 8-bit images load", cv::Mat();
    cv::Mat out;
    const int ch = decoded.channels();
    if (bands == 3 && ch == 3)
        out = decoded;
    else if (bands == 3 && ch == 1)
        cv::cvtColor(decoded, out, cv::COLOR_GRAY2BGR);
    else if (bands == 3 && ch == 4)
        cv::cvtColor(decoded, out, cv::COLOR_BGRA2BGR);
    else if (bands == 1 && ch == 1)
        out = decoded;
    else if (bands == 1 && ch == 3)
        cv::cvtColor(decoded, out, cv::COLOR_BGR2GRAY);
    else if (bands == 1 && ch == 4)
        cv::cvtColor(decoded, out, cv::COLOR_BGRA2GRAY);
    else
        *why = "unsupported number of channels " + std::to_string(ch);
    return out;
}

bool WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* why) {
    std::string temp = path + ".partXXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return *why = "cannot create a file beside " + path, false;
    ::fchmod(fd, 0644);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return *why = "cannot write " + path, false;
    }
    return true;
}

} // namespace

bool LoadFile(const std::string& path, Id buffer) {
    const char* op = "LoadFile";
    long w = 0, h = 0;
    int bands = 0;
    {
        Guard g(Lock());
        BufferObj* b = FindBuffer(buffer, op);
        if (!b)
            return false;
        w = b->rect.width;
        h = b->rect.height;
        bands = b->Bands();
    }
    // Reading and decoding run outside the lock, so displays go on painting meanwhile.
    std::string why;
    std::vector<std::uint8_t> bytes;
    if (!ReadAll(path, &bytes, &why))
        return Fail(op, why);
    cv::Mat loaded;
    switch (Detect(path, bytes)) {
    case Format::Raw:
        if (bytes.size() != size_t(w * h * bands))
            return Fail(op, path + ": a raw file must hold exactly " +
                                std::to_string(w * h * bands) + " bytes");
        loaded = cv::Mat(int(h), int(w), bands == 3 ? CV_8UC3 : CV_8UC1, bytes.data());
        break;
    case Format::Bmp: {
        long fw = 0, fh = 0;
        if (!BmpSize(bytes, &fw, &fh))
            return Fail(op, path + ": not a BMP file or truncated");
        if (fw != w || fh != h)
            return Fail(op, path + ": image is " + std::to_string(fw) + " x " + std::to_string(fh) +
                                ", the buffer " + std::to_string(w) + " x " + std::to_string(h));
        loaded = Decode(bytes, bands, &why);
        break;
    }
    case Format::Tiff:
        loaded = Decode(bytes, bands, &why);
        break;
    case Format::Unknown:
        return Fail(op, path + ": unknown file format");
    }
    if (loaded.empty())
        return Fail(op, path + ": " + why);
    if (loaded.cols != w || loaded.rows != h)
        return Fail(op, path + ": image size differs from the buffer");

    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, op);
    if (!b)
        return false;
    if (b->rect.width != w || b->rect.height != h || b->Bands() != bands)
        return Fail(op, "the buffer changed while the file was read");
    OnPixels(*b, true, [&](cv::Mat& m) { loaded.copyTo(m); });
    Touched(*b);
    return true;
}

bool SaveFile(Id buffer, const std::string& path, long format) {
    const char* op = "SaveFile";
    std::vector<std::uint8_t> bytes;
    bool encoded = false;
    {
        Guard g(Lock());
        BufferObj* b = FindBuffer(buffer, op);
        if (!b)
            return false;
        if (format != kFileBmp)
            return Fail(op, "unknown file format " + std::to_string(format));
        OnPixels(*b, false, [&](cv::Mat& m) {
            try {
                encoded = cv::imencode(".bmp", m, bytes);
            } catch (const cv::Exception&) {
                encoded = false;
            }
        });
    }
    // The file is written outside the lock: a slow disk does not hold up painting.
    if (!encoded)
        return Fail(op, "cannot encode the buffer");
    std::string why;
    if (!WriteAtomically(path, bytes, &why))
        return Fail(op, why);
    return true;
}

} // namespace img
