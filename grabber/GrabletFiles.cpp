// CGrablet's BMP files: SaveImage and LoadImageA.
#include "Grablet.h"
#include "GrabletMessage.h"
#include "ProcessUmask.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kInfoBytes = sizeof(BitmapInfo); // header + colour table room
constexpr std::uint32_t kPixelOffset = kBmpFileHeaderBytes + kInfoBytes; // 1078

int Warn(const char* text) {
    ShowGrabletMessage(QCoreApplication::translate("CGrablet", text),
                       QCoreApplication::translate("CGrablet", "warning"), GrabletIcon::Warning);
    return 0;
}

void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = write(fd, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to `bytes`; the count read (short only at the end of the file), -1 on an error.
long long ReadUpTo(int fd, void* data, std::size_t bytes) {
    char* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = read(fd, p + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// A temporary file beside `path` that replaces it on Commit; removed otherwise.
class CReplacement {
public:
    explicit CReplacement(const std::string& path) : m_strPath(path) {
        std::string name = path + ".tmp-XXXXXX";
        m_nFd = mkostemp(name.data(), O_CLOEXEC);
        if (m_nFd >= 0)
            m_strTemp = name;
    }
    ~CReplacement() {
        if (m_nFd >= 0)
            close(m_nFd);
        if (!m_strTemp.empty())
            unlink(m_strTemp.c_str());
    }
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;

    int Fd() const { return m_nFd; }
    // Flushes to disk and renames over the target (keeping an existing file's mode).
    bool Commit() {
        struct stat st {};
        const mode_t mode =
            stat(m_strPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
        bool ok = fchmod(m_nFd, mode) == 0 && fsync(m_nFd) == 0;
        ok = close(m_nFd) == 0 && ok;
        m_nFd = -1;
        if (!ok || rename(m_strTemp.c_str(), m_strPath.c_str()) != 0)
            return false;
        m_strTemp.clear();
        return true;
    }

private:
    std::string m_strPath;
    std::string m_strTemp;
    int m_nFd = -1;
};

// Rows of a picture: tight in the caller's buffer, padded to 4 bytes in the file.
struct RowLayout {
    long long nBufferRow; // bytes of one row in the buffer
    long long nFileRow;   // bytes of one row in the file
    long long nRows;
    long long BufferBytes() const { return nBufferRow * nRows; }
    long long FileBytes() const { return nFileRow * nRows; }
};

// The layout of width x height at `bits` per pixel, or nothing when it is empty, negative or
// larger than a BMP file can hold. 64-bit arithmetic: no product of the header's fields can
// overflow it.
std::optional<RowLayout> LayoutOf(long long width, long long height, long long bits) {
    if (width <= 0 || height <= 0 || bits <= 0)
        return std::nullopt;
    const long long bufferRow = bits * width / 8; // below 2^47
    const long long fileRow = (bits * width + 31) / 32 * 4;
    const long long limit = 0x7FFFFFFFLL - kPixelOffset;
    if (bufferRow <= 0 || fileRow > limit / height)
        return std::nullopt;
    return RowLayout{bufferRow, fileRow, height};
}

bool WritePaddedRows(int fd, const std::uint8_t* data, const RowLayout& rows) {
    const std::size_t row = static_cast<std::size_t>(rows.nBufferRow);
    const std::size_t pad = static_cast<std::size_t>(rows.nFileRow - rows.nBufferRow);
    if (pad == 0)
        return WriteAll(fd, data, row * static_cast<std::size_t>(rows.nRows));
    const unsigned char zeros[4] = {};
    for (long long y = 0; y < rows.nRows; ++y) {
        if (!WriteAll(fd, data + y * rows.nBufferRow, row) || !WriteAll(fd, zeros, pad))
            return false;
    }
    return true;
}

// Copies the first `bytes` of padded file rows into the buffer's tight rows.
void CopyUnpaddedRows(const std::uint8_t* file, std::size_t bytes, std::uint8_t* data,
                      const RowLayout& rows) {
    for (long long y = 0; y < rows.nRows; ++y) {
        const std::size_t from = static_cast<std::size_t>(y * rows.nFileRow);
        if (from >= bytes)
            break;
        std::memcpy(data + y * rows.nBufferRow, file + from,
                    std::min<std::size_t>(static_cast<std::size_t>(rows.nBufferRow), bytes - from));
    }
}

} // namespace

int CGrablet::SaveImage(const char* path, BitmapInfo* info, const std::uint8_t* data) {
    if (!path || !*path || !info || !data)
        return Warn("BMP file open error!");
    CReplacement file(path);
    if (file.Fd() < 0)
        return Warn("BMP file open error!");
    BitmapInfoHeader& header = info->bmiHeader;
    const std::optional<RowLayout> rows =
        LayoutOf(header.biWidth, header.biHeight, header.biBitCount);
    if (!rows)
        return Warn("write bmpheader error!");
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rows->FileBytes());
    header.biSizeImage = imageBytes;
    unsigned char fileHeader[kBmpFileHeaderBytes] = {};
    Put16(fileHeader, kBmpType);
    Put32(fileHeader + 2, kPixelOffset + imageBytes);
    Put32(fileHeader + 10, kPixelOffset);
    if (!WriteAll(file.Fd(), fileHeader, sizeof(fileHeader)))
        return Warn("write bmpheader error!");
    // Only the 40-byte header fits the caller's information buffer.
    if (header.biSize != sizeof(BitmapInfoHeader) || !WriteAll(file.Fd(), info, kInfoBytes))
        return Warn("write bmpinfo error!");
    if (!WritePaddedRows(file.Fd(), data, *rows) || !file.Commit())
        return Warn("write  bmpbuffer error!");
    return 1;
}

int CGrablet::LoadImageA(const char* path, BitmapInfo* info, std::uint8_t* data) {
    if (!path || !info || !data)
        return Warn("BMP file open error!");
    // What the caller's pixel buffer holds, from its header as given.
    const long long capacity = 3LL * std::abs(static_cast<long long>(info->bmiHeader.biWidth)) *
                               std::abs(static_cast<long long>(info->bmiHeader.biHeight));
    // Non-blocking, so that a FIFO in the file's place cannot hang the caller.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Warn("BMP file open error!");
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Warn("BMP file open error!");

    unsigned char fileHeader[kBmpFileHeaderBytes];
    if (ReadUpTo(fd, fileHeader, sizeof(fileHeader)) != kBmpFileHeaderBytes)
        return Warn("read bmpheader error!");
    const std::uint32_t pixelOffset = Get32(fileHeader + 10);
    if (Get16(fileHeader) != kBmpType || pixelOffset < kBmpFileHeaderBytes + 40)
        return Warn("The file is not a BMP file!");
    const std::uint32_t infoBytes = pixelOffset - kBmpFileHeaderBytes;
    if (infoBytes > static_cast<std::uint32_t>(kInfoBytes))
        return Warn("The BMP is not Windows 3.0 format!");

    BitmapInfo read{};
    if (ReadUpTo(fd, &read, infoBytes) != static_cast<long long>(infoBytes))
        return Warn("read bmpheader error!");
    const BitmapInfoHeader& header = read.bmiHeader;
    if (header.biSize != sizeof(BitmapInfoHeader) || header.biWidth <= 0 || header.biHeight <= 0)
        return Warn("The BMP is not Windows 3.0 format!");
    // The header handed back describes the caller's buffer from now on, so the picture it
    // gives must fit that buffer whole, however few bytes the file holds.
    const std::optional<RowLayout> rows = LayoutOf(header.biWidth, header.biHeight, 24);
    if (!rows || rows->BufferBytes() > capacity)
        return Warn("The BMP is not Windows 3.0 format!");

    // The file's rows end on 4-byte boundaries, the buffer's do not; a short file reads short.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(std::min(
        rows->FileBytes(),
        std::max(0LL, static_cast<long long>(st.st_size) - static_cast<long long>(pixelOffset)))));
    const long long got = file.empty() ? 0 : ReadUpTo(fd, file.data(), file.size());
    std::memcpy(info, &read, infoBytes);
    if (got > 0)
        CopyUnpaddedRows(file.data(), static_cast<std::size_t>(got), data, *rows);
    return 1;
}
