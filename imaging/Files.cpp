// Image files: BMP, TIFF and raw loads into existing buffers, BMP saves.
#include "imaging/BmpDecode.h"
#include "imaging/FileIo.h"
#include "imaging/Pixels.h"
#include "imaging/TiffHeader.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>

namespace img {

using namespace detail;

namespace {

// The limit is 1 << 30 = 1,073,741,824 bytes. ReadRegularFile compares the file's size with it
// before resizing its vector, so a larger file is refused without an allocation; a file of exactly
// this size still passes.
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

enum class Format { Raw, Bmp, Tiff, Unknown };

// A dot before the last slash belongs to a folder, so "/a.b/img" gives "" while "/a/IMG.BMP" gives
// "bmp". A name that ends in a dot gives "" as well.
std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte of the name can be.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The length is tested before the two bytes are read, so an empty or one-byte file never gets
// indexed here.
Format ByContent(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return Format::Bmp;
    if (HasTiffSignature(bytes))
        return Format::Tiff;
    return Format::Unknown;
}

// The name's format when it names one, which the first bytes must then confirm; else the
// format of the first bytes. Only that format's decoder ever sees the bytes.
Format Detect(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* why) {
    const std::string ext = LowerExtension(path);
    // Raw pixels carry no signature, so the name alone decides; LoadFile checks the byte count
    // instead.
    if (ext == "raw")
        return Format::Raw;
    const Format content = ByContent(bytes);
    const bool bmpName = ext == "bmp" || ext == "dib";
    const bool tiffName = ext == "tif" || ext == "tiff";
    // A name that promises one format never falls back to the other: TIFF content under "x.bmp" is
    // refused, not decoded as TIFF. A name with another extension or none skips this test and goes
    // by content.
    if ((bmpName && content != Format::Bmp) || (tiffName && content != Format::Tiff))
        return *why = std::string("the content is not the ") + (bmpName ? "BMP" : "TIFF") +
                      " file its name says",
               Format::Unknown;
    if (content == Format::Unknown)
        *why = "unknown file format";
    return content;
}

std::string SizeText(long width, long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Decoded pixels converted to the buffer's number of bands; empty on failure.
cv::Mat ToBands(const cv::Mat& decoded, int bands, std::string* why) {
    // LoadTiff decodes with IMREAD_UNCHANGED, which keeps the file's depth, so a 16-bit image
    // arrives here as such and is refused, not scaled down.
    if (decoded.depth() != CV_8U)
        return *why = "only 8-bit images load", cv::Mat();
    // Stays empty for an unsupported channel count, which LoadFile takes as failure. Where the
    // bands already match, out shares the decoded pixels; the other cases convert into a new
    // matrix.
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

cv::Mat LoadBmp(const std::vector<std::uint8_t>& bytes, long w, long h, int bands,
                std::string* why) {
    BmpHeader header;
    if (!ReadBmpHeader(bytes, &header, why))
        return {};
    // Compared before DecodeBmp runs, so an image of the wrong size costs only the header read.
    if (header.width != w || header.height != h)
        return *why = "image is " + SizeText(header.width, header.height) + ", the buffer " +
                      SizeText(w, h),
               cv::Mat();
    cv::Mat decoded = DecodeBmp(bytes, header, why);
    return decoded.empty() ? decoded : ToBands(decoded, bands, why);
}

// The size comes from the first directory, before the decoder allocates anything.
cv::Mat LoadTiff(const std::vector<std::uint8_t>& bytes, long w, long h, int bands,
                 std::string* why) {
    TiffSize size;
    if (!ReadTiffSize(bytes, &size, why))
        return {};
    // A turned image swaps its sides: one stored as 640 x 480 fits a buffer of 480 x 640, and the
    // message gives the swapped size too.
    const long shownWidth = size.turned ? size.height : size.width;
    const long shownHeight = size.turned ? size.width : size.height;
    if (shownWidth != w || shownHeight != h)
        return *why = "image is " + SizeText(shownWidth, shownHeight) + ", the buffer " +
                      SizeText(w, h),
               cv::Mat();
    cv::Mat decoded;
    // OpenCV reports a bad file either by an exception or by an empty matrix. Both end as an empty
    // result with a reason, so no exception leaves LoadFile from here.
    try {
        decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        return *why = std::string("cannot decode: ") + e.what(), cv::Mat();
    }
    if (decoded.empty())
        return *why = "cannot decode the file", cv::Mat();
    return ToBands(decoded, bands, why);
}

} // namespace

// Works in two locked steps with the slow part between them: the first notes the buffer's shape,
// the second looks the buffer up again and copies the finished pixels in. Every check on the file
// comes before that copy, so a refused file changes nothing.
bool LoadFile(const std::string& path, Id buffer) {
    const char* op = "LoadFile";
    long w = 0, h = 0;
    int bands = 0;
    {
        Guard g(Lock());
        BufferObj* b = FindBuffer(buffer, op);
        if (!b)
            return false;
        // Only these copied values are used once the lock is gone; the pointer b must not be,
        // since another thread may release the buffer.
        w = b->rect.width;
        h = b->rect.height;
        bands = b->Bands();
    }
    // Reading and decoding run outside the lock, so displays go on painting meanwhile.
    std::string why;
    std::vector<std::uint8_t> bytes;
    if (!ReadRegularFile(path, kMaxFileBytes, &bytes, &why))
        return Fail(op, why);
    cv::Mat loaded;
    switch (Detect(path, bytes, &why)) {
    case Format::Raw:
        // A colour buffer of 4 x 2 needs exactly 4 * 2 * 3 = 24 bytes. This also catches a file
        // that shrank while it was read, because ReadRegularFile then returns fewer bytes.
        if (bytes.size() != size_t(w * h * bands))
            return Fail(op, path + ": a raw file must hold exactly " +
                                std::to_string(w * h * bands) + " bytes");
        // The matrix only wraps bytes, with no padding between rows, so the vector must stay alive
        // and unchanged until copyTo below.
        loaded = cv::Mat(int(h), int(w), bands == 3 ? CV_8UC3 : CV_8UC1, bytes.data());
        break;
    case Format::Bmp:
        loaded = LoadBmp(bytes, w, h, bands, &why);
        break;
    case Format::Tiff:
        loaded = LoadTiff(bytes, w, h, bands, &why);
        break;
    // Detect has already set the reason; loaded stays empty and the next test reports it.
    case Format::Unknown:
        break;
    }
    if (loaded.empty())
        return Fail(op, path + ": " + why);
    // Checks what the decoder really produced, not what the header said. With another size copyTo
    // would allocate a new matrix for m, and the pixels would miss the buffer.
    if (loaded.cols != w || loaded.rows != h)
        return Fail(op, path + ": image size differs from the buffer");

    Guard g(Lock());
    // The identifier is resolved afresh because the lock was free during the read.
    BufferObj* b = FindBuffer(buffer, op);
    if (!b)
        return false;
    // The pixels were converted for the shape noted at the start, so they fit only if size and
    // bands are still the same.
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
        // Encoding stays under the lock because it reads the live pixels. Afterwards bytes is an
        // independent copy, and later writes to the buffer do not alter what is saved.
        OnPixels(*b, false, [&](cv::Mat& m) {
            try {
                encoded = cv::imencode(".bmp", m, bytes);
            } catch (const cv::Exception&) {
                // Caught inside the lambda so that the exception does not pass through OnPixels;
                // the failure is reported once the lock is released.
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
