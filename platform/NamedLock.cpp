/*
 * Maps a name to a file in the runtime folder and holds an exclusive flock on it through m_nFd.
 * Closing that descriptor gives the lock up; the file stays.
 */
#include "NamedLock.h"

#include "Diagnostics.h"

#include "RuntimeDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CNamedLock::~CNamedLock() {
    if (m_nFd >= 0)
        close(m_nFd);
}

CNamedLock::Result CNamedLock::TryAcquire() {
    if (m_nFd >= 0)
        return Result::Acquired;
    std::optional<std::string> folder = GetRuntimeFolder();
    if (!folder)
        return Result::Unavailable;
    std::string path = *folder + m_strName;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Report("cannot open lock %s: %s\n", path.c_str(), std::strerror(errno));
        return Result::Unavailable;
    }
    // Fails at once instead of waiting. A second CNamedLock of the same name in this process is
    // refused too, as flock belongs to the open file.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Result::HeldElsewhere;
    }
    m_nFd = fd;
    return Result::Acquired;
}
