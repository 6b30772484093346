#include "AtomicFile.h"

#include "Diagnostics.h"
#include "ProcessUmask.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// flock alone serialises threads too on local file systems, but NFS emulates it with
// per-process locks; the mutex keeps the threads of this process apart everywhere.
std::mutex g_writeMutex;

// Temporary files are "<name>.tmp-XXXXXX" beside the file they replace.
constexpr std::string_view kTempInfix = ".tmp-";
// Older builds used "<name>.XXXXXX" without the lock; theirs count as stale only when old.
constexpr time_t kLegacyTempAgeSeconds = 60;
// A writer holds the lock for one small file's write; waiting longer means it hangs.
constexpr auto kLockWait = std::chrono::seconds(10);

bool IsAbsolute(const std::string& path, const char* action) {
    if (!path.empty() && path[0] == '/')
        return true;
    Report("will not %s \"%s\": not a full path\n", action, path.c_str());
    return false;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The six characters mkostemp puts in place of "XXXXXX".
bool IsUniqueSuffix(std::string_view s) {
    return s.size() == 6 && std::all_of(s.begin(), s.end(), IsAsciiAlnum);
}

// mkostemp draws from upper case, lower case and digits alike; a suffix from one class only
// ("backup", "123456") is far more likely a name somebody chose.
bool LooksRandom(std::string_view s) {
    bool upper = false, lower = false, digit = false;
    for (char c : s) {
        upper |= c >= 'A' && c <= 'Z';
        lower |= c >= 'a' && c <= 'z';
        digit |= c >= '0' && c <= '9';
    }
    return int(upper) + int(lower) + int(digit) >= 2;
}

// Held while one writer works in a folder: the process-wide mutex, then the folder's flock.
class CFolderWriteLock {
public:
    explicit CFolderWriteLock(const std::string& folder);
    ~CFolderWriteLock() {
        if (m_nFd >= 0)
            close(m_nFd); // drops the flock
    }
    CFolderWriteLock(const CFolderWriteLock&) = delete;
    CFolderWriteLock& operator=(const CFolderWriteLock&) = delete;
    bool IsHeld() const { return m_nFd >= 0; }

private:
    std::lock_guard<std::mutex> m_guard;
    int m_nFd = -1;
};

CFolderWriteLock::CFolderWriteLock(const std::string& folder) : m_guard(g_writeMutex) {
    const std::string path = folder + kFolderWriteLockName;
    // Read-only is enough for flock, and lets users who share the folder share the lock file.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        Report("cannot open the write lock %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Report("the write lock %s is not a plain file\n", path.c_str());
        close(fd);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            Report("cannot lock %s: %s\n", path.c_str(), std::strerror(error));
            close(fd);
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Report("another writer has held %s too long\n", path.c_str());
            close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_nFd = fd;
}

// Called under the folder lock: every temporary of our naming belongs to a dead writer.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string legacyPrefix = name + ".";
    const time_t now = time(nullptr);
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        const std::size_t infix = entryName.rfind(kTempInfix);
        const bool ours = infix != std::string_view::npos && infix > 0 &&
                          IsUniqueSuffix(entryName.substr(infix + kTempInfix.size()));
        const bool legacy = !ours && entryName.size() == legacyPrefix.size() + 6 &&
                            entryName.compare(0, legacyPrefix.size(), legacyPrefix) == 0 &&
                            IsUniqueSuffix(entryName.substr(legacyPrefix.size())) &&
                            LooksRandom(entryName.substr(legacyPrefix.size()));
        if (!ours && !legacy)
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (legacy && now - st.st_mtime < kLegacyTempAgeSeconds)
            continue; // perhaps an older build writing right now
        stale.emplace_back(entryName);
    }
    for (const std::string& entryName : stale)
        unlinkat(dirfd(dir), entryName.c_str(), 0);
    closedir(dir);
}

// Called under the folder lock. `sync`: the content and the rename reach the disk first.
bool WriteLocked(const std::string& path, const std::string& content, bool sync = true) {
    const std::string tmpl = path + std::string(kTempInfix) + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Report("cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    const mode_t mode =
        stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = fchmod(fd, mode) == 0;
    const char* p = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && (!sync || fsync(fd) == 0);
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        Report("cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        unlink(name.data());
        return false;
    }
    int dirFd = sync ? open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

} // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    if (!IsAbsolute(path, "read"))
        return FileReadResult::Failed;
    // Non-blocking so that a FIFO put in the file's place cannot hang the reader.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileReadResult::Missing;
        Report("cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return FileReadResult::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Report("%s is not a plain file\n", path.c_str());
        close(fd);
        return FileReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Report("cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            close(fd);
            content.clear();
            return FileReadResult::Failed;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return FileReadResult::Read;
}

namespace {

// Runs `write` with the folder's writer lock held, after removing dead writers' temporaries;
// false for a relative path or when the lock cannot be had.
bool UnderFolderLock(const std::string& path, const std::function<bool()>& write) {
    if (!IsAbsolute(path, "write"))
        return false;
    CFolderWriteLock lock(FolderOf(path));
    if (!lock.IsHeld())
        return false;
    RemoveStaleTemporaries(FolderOf(path), NameOf(path));
    return write();
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    return UnderFolderLock(path, [&] { return WriteLocked(path, content); });
}

bool WriteFileAtomicallyUnsynced(const std::string& path, const std::string& content) {
    return UnderFolderLock(path, [&] { return WriteLocked(path, content, false); });
}

bool UpdateFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& old, std::string& updated)>& change) {
    return UnderFolderLock(path, [&] {
        std::string old;
        if (ReadWholeFile(path, old) == FileReadResult::Failed) {
            Report("%s exists but cannot be read; it is left as it is\n", path.c_str());
            return false;
        }
        std::string updated;
        return change(old, updated) && WriteLocked(path, updated);
    });
}
