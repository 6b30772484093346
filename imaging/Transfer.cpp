// Moving pixels in and out of buffers: frame and block puts, block and line reads, mirroring.
#include "imaging/DisplayCore.h"
#include "imaging/MirrorRows.h"
#include "imaging/Pixels.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

namespace img {

using namespace detail;

namespace {

// The position counts from the corner of the buffer's own region, and the limits are that region's
// size, not the size of the shared storage. Empty blocks are refused. In a buffer 640 wide, x =
// 600 goes with a width of 40 but not 41.
bool InsideBlock(const BufferObj& b, long x, long y, long width, long height) {
    return x >= 0 && y >= 0 && width >= 1 && height >= 1 && x + width <= b.rect.width &&
           y + height <= b.rect.height;
}

// Copies packed rows into m (same width, 3 channels), optionally bottom row first.
void CopyRows(cv::Mat& m, const std::uint8_t* src, bool bottomFirst) {
    const size_t rowBytes = size_t(m.cols) * 3;
    // A single copy works only when the rows follow each other without gaps. A region narrower
    // than its storage has gaps, and one big copy would spill into the pixels beside it.
    if (!bottomFirst && m.isContinuous()) {
        std::memcpy(m.data, src, rowBytes * m.rows);
        return;
    }
    for (int y = 0; y < m.rows; ++y) {
        // With 480 rows, source row 0 lands in row 479 when the bottom row comes first.
        int dy = bottomFirst ? m.rows - 1 - y : y;
        std::memcpy(m.ptr(dy), src + rowBytes * y, rowBytes);
    }
}

} // namespace

bool PutFrame(Id buffer, long format, const void* data) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "PutFrame");
    if (!b)
        return false;
    if (!data)
        return Fail("PutFrame", "no data");
    // Region() gives all channels of the storage even for a band child, so the three-byte writes
    // below would reach the other bands too.
    if (b->Bands() != 3)
        return Fail("PutFrame", "packed formats need a colour buffer");
    const auto* src = static_cast<const std::uint8_t*>(data);
    cv::Mat m = b->Region();
    switch (format) {
    case kPackedBgr:
        CopyRows(m, src, false);
        break;
    case kPackedBgrBottomUp:
        CopyRows(m, src, true);
        break;
    case kPackedRgb: {
        // A header over the caller's bytes, without a copy; the const_cast is harmless because the
        // conversion only reads them. Since m already has the right size and type, cvtColor writes
        // into the storage instead of allocating.
        cv::Mat rgb(m.rows, m.cols, CV_8UC3, const_cast<std::uint8_t*>(src));
        cv::cvtColor(rgb, m, cv::COLOR_RGB2BGR);
        break;
    }
    default:
        return Fail("PutFrame", "unknown data format " + std::to_string(format));
    }
    // The stamp has to be renewed before composing: a picture composed under the old stamp would
    // count as outdated at once.
    Touched(*b);
    ComposeShowing(*b->storage);
    return true;
}

bool PutBlock(Id buffer, long x, long y, long width, long height, const void* data) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "PutBlock");
    if (!b)
        return false;
    if (!data)
        return Fail("PutBlock", "no data");
    if (!InsideBlock(*b, x, y, width, height))
        return Fail("PutBlock", "block outside the buffer");
    const int type = b->Bands() == 3 ? CV_8UC3 : CV_8UC1;
    // The caller's rows are taken as packed, width times bands bytes each, with no padding between
    // them.
    cv::Mat src(int(height), int(width), type, const_cast<void*>(data));
    OnPixels(*b, true,
             [&](cv::Mat& m) { src.copyTo(m(cv::Rect(int(x), int(y), int(width), int(height)))); });
    Touched(*b);
    return true;
}

bool GetBlock(Id buffer, long x, long y, long width, long height, void* data) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "GetBlock");
    if (!b)
        return false;
    if (!data)
        return Fail("GetBlock", "no place for the pixels");
    if (!InsideBlock(*b, x, y, width, height))
        return Fail("GetBlock", "block outside the buffer");
    const int type = b->Bands() == 3 ? CV_8UC3 : CV_8UC1;
    // This header covers the caller's memory, which must hold width * height * bands bytes. copyTo
    // fills it only while size and type match; otherwise it would allocate elsewhere and leave the
    // caller's memory unwritten.
    cv::Mat dst(int(height), int(width), type, data);
    OnPixels(*b, false,
             [&](cv::Mat& m) { m(cv::Rect(int(x), int(y), int(width), int(height))).copyTo(dst); });
    return true;
}

// Capacity counts bytes, the result counts pixels. A line longer than the space is cut off: 10
// bytes hold three colour pixels, and the walk stops there.
long ReadLine(Id buffer, long x0, long y0, long x1, long y1, unsigned char* out, long capacity) {
    Guard g(Lock());
    BufferObj* b = FindBuffer(buffer, "ReadLine");
    if (!b)
        return 0;
    if (!out || capacity < 1)
        return Fail("ReadLine", "no place for the pixels"), 0;
    const int bands = b->Bands();
    long count = 0;
    OnPixels(*b, false, [&](cv::Mat& m) {
        // Bresenham over the whole line; points outside the buffer are skipped.
        long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
        // dy is kept negative so that one pair of tests serves every direction. From (0,0) to
        // (3,1) err starts at 2 and the walk visits (0,0), (1,0), (2,1) and (3,1).
        long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        long x = x0, y = y0;
        while ((count + 1) * bands <= capacity) {
            if (x >= 0 && y >= 0 && x < m.cols && y < m.rows) {
                const std::uint8_t* p = m.ptr<std::uint8_t>(int(y)) + x * bands;
                // Colour pixels are stored B,G,R but handed out R,G,B.
                for (int c = 0; c < bands; ++c)
                    out[count * bands + c] = bands == 3 ? p[2 - c] : p[c];
                ++count;
            }
            if (x == x1 && y == y1)
                break;
            // Taken once for both tests, so that a diagonal step judges both axes by the same
            // error.
            long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    });
    if (count == 0)
        Fail("ReadLine", "the line misses the buffer");
    return count;
}

bool Mirror(Id source, Id destination, long mode) {
    Guard g(Lock());
    BufferObj* s = FindBuffer(source, "Mirror");
    // After a failed first lookup the second is skipped, so only one refusal is reported, and a
    // null d stands for both failures.
    BufferObj* d = s ? FindBuffer(destination, "Mirror") : nullptr;
    if (!d)
        return false;
    if (mode != kMirrorLeftRight && mode != kMirrorUpDown)
        return Fail("Mirror", "unknown mode " + std::to_string(mode));
    // Equal size and bands also keep cv::flip writing into the destination's own memory; on a
    // mismatch it would allocate a new picture.
    if (s->rect.size() != d->rect.size() || s->Bands() != d->Bands())
        return Fail("Mirror", "source and destination differ in size or bands");
    const int flipCode = mode == kMirrorLeftRight ? 1 : 0;
    // Sharing is judged by storage, not by region, so a parent and its child count as shared, as
    // do two children of one parent. Otherwise from is only a second header on the source's
    // pixels.
    cv::Mat from;
    OnPixels(*s, false, [&](cv::Mat& m) {
        // A shared storage would be read while written: work from a copy then.
        from = (s->storage == d->storage) ? m.clone() : m;
    });
    OnPixels(*d, true, [&](cv::Mat& m) {
        if (flipCode == 1 && m.type() == CV_8UC3)
            MirrorLeftRight3(from, m);
        else
            cv::flip(from, m, flipCode);
    });
    Touched(*d);
    ComposeShowing(*d->storage);
    return true;
}

} // namespace img
