#include "imaging/FileIo.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace img::detail {
namespace {

constexpr char kPartMark[] = ".part";
constexpr std::size_t kPartMarkLength = sizeof kPartMark - 1;
constexpr std::size_t kUniqueLength = 6; // the XXXXXX that mkostemp fills in

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd) : m_nFd(fd) {}
    ~CFd() {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }
    int Release() {
        int fd = m_nFd;
        m_nFd = -1;
        return fd;
    }

private:
    int m_nFd;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "<name>.partXXXXXX": the names WriteAtomically gives its temporaries.
bool IsTemporaryName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length <= kPartMarkLength + kUniqueLength)
        return false;
    const char* mark = name + length - kUniqueLength - kPartMarkLength;
    if (std::strncmp(mark, kPartMark, kPartMarkLength) != 0)
        return false;
    for (const char* c = mark + kPartMarkLength; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// The rename itself reaches the disk only with its folder.
void SyncFolder(const std::string& folder) {
    CFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* why) {
    // Checked before opening, so a device is never opened; O_NONBLOCK keeps the open from
    // waiting for a writer should a FIFO take the name in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return *why = "cannot open " + path, false;
    if (!S_ISREG(before.st_mode))
        return *why = "not a regular file: " + path, false;
    CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0)
        return *why = "cannot open " + path, false;
    if (!S_ISREG(info.st_mode))
        return *why = "not a regular file: " + path, false;
    if (info.st_size < 0 || std::uint64_t(info.st_size) > maxBytes)
        return *why = "too large: " + path, false;
    bytes->resize(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd.Get(), bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return *why = "read error: " + path, false;
        if (n == 0)
            break; // shrank meanwhile: the decoders see a short file
        done += std::size_t(n);
    }
    bytes->resize(done);
    return true;
}

bool WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* why) {
    const std::string folder = FolderOf(path);
    RemoveStaleTemporaries(folder, kStaleTemporaryAge);
    std::string temp = path + kPartMark + std::string(kUniqueLength, 'X');
    CFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return *why = "cannot create a file beside " + path, false;
    // Held until the rename is done: tells RemoveStaleTemporaries that a writer is at work.
    ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    bool ok = ::fchmod(fd.Get(), 0644) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return *why = "cannot write " + path, false;
    }
    ::close(fd.Release());
    SyncFolder(folder);
    return true;
}

int RemoveStaleTemporaries(const std::string& folder, std::chrono::seconds minAge) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        // Never follows a link, never waits on a FIFO; only a plain file of ours qualifies.
        CFd fd(::openat(dirFd, entry->d_name,
                        O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || now - info.st_mtime < minAge.count())
            continue;
        // A writer that is still alive holds the lock; a killed one released it with its death.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat current {};
        if (::fstatat(dirFd, entry->d_name, &current, AT_SYMLINK_NOFOLLOW) == 0 &&
            current.st_dev == info.st_dev && current.st_ino == info.st_ino &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace img::detail
