/*
 * Attaches to shared memory that already exists and leaves its contents as they are. The caller
 * hands the same byte count to UnmapSection when done.
 */
#include "ProbeSections.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void* MapExistingSection(const std::string& name, std::size_t bytes) {
    // Without O_CREAT a missing section is an error instead of a new, empty object.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "latency_probe: %s: %s\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    // The size must match exactly, since touching pages beyond a shorter object would raise
    // SIGBUS.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        static_cast<std::size_t>(info.st_size) != bytes) {
        std::fprintf(stderr, "latency_probe: %s is not this user's section of %zu bytes\n",
                     name.c_str(), bytes);
        close(fd);
        return nullptr;
    }
    void* view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (view == MAP_FAILED) {
        std::fprintf(stderr, "latency_probe: mapping %s: %s\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    return view;
}

void UnmapSection(void* view, std::size_t bytes) {
    if (view)
        munmap(view, bytes);
}
