#include "SectionOwner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsHeldByAnotherUser(const std::string& name, uid_t* owner) {
    // Opened without access rights: a stranger's 0600 object is refused at the open, yet it
    // exists; O_RDONLY fails then with EACCES.
    struct stat info {};
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno != EACCES)
            return false;
        // Unreadable for us: it is not ours (ours would be 0600 or be made so).
        if (stat(("/dev/shm" + name).c_str(), &info) != 0)
            return true;
    } else {
        const bool known = fstat(fd, &info) == 0;
        close(fd);
        if (!known)
            return false;
    }
    if (info.st_uid == geteuid())
        return false;
    if (owner)
        *owner = info.st_uid;
    return true;
}
