#include "FrameSection.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_nSectionFd = -1;
unsigned char* g_pSection = nullptr;
std::string g_strMappedName; // name of the last successful mapping, for UnlinkFrameSection

bool IsValidSectionName(const char* name) {
    return name != nullptr && name[0] == '/' && name[1] != '\0' &&
           std::strchr(name + 1, '/') == nullptr && std::strlen(name) < 250;
}

// An object under the section's name is used only when it is a plain memory object of this
// user that nobody else may open (another user could feed pictures in or truncate it, which
// turns every later access into SIGBUS), and exactly of the section's size: a shorter one is
// extended, a longer one cut, and the size is read back before anything is mapped.
bool MakeUsable(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
        return false; // a section left by an older writer is made private again, or refused
    }
    if (static_cast<std::size_t>(info.st_size) != kFrameSectionBytes &&
        ftruncate(fd, static_cast<off_t>(kFrameSectionBytes)) != 0) {
        return false;
    }
    return fstat(fd, &info) == 0 && (info.st_mode & 07777) == 0600 &&
           static_cast<std::size_t>(info.st_size) == kFrameSectionBytes;
}

} // namespace

std::string GetFrameSectionName() {
    const char* name = std::getenv("TORVANE_FRAME_SECTION");
    return IsValidSectionName(name) ? std::string(name) : std::string(kFrameSectionName);
}

bool MapFrameSection() {
    UnmapFrameSection();
    const std::string name = GetFrameSectionName();
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (!MakeUsable(fd)) {
        close(fd);
        return false;
    }
    void* view = mmap(nullptr, kFrameSectionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        return false;
    }
    std::memset(view, 0, kFrameSectionBytes);
    g_nSectionFd = fd;
    g_pSection = static_cast<unsigned char*>(view);
    g_strMappedName = name;
    return true;
}

void UnmapFrameSection() {
    if (g_pSection != nullptr) {
        munmap(g_pSection, kFrameSectionBytes);
        g_pSection = nullptr;
    }
    if (g_nSectionFd >= 0) {
        close(g_nSectionFd);
        g_nSectionFd = -1;
    }
}

bool UnlinkFrameSection() {
    const std::string name = g_strMappedName.empty() ? GetFrameSectionName() : g_strMappedName;
    // Only a section of this user goes; a stranger's object under the name is left alone.
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    close(fd);
    return ours && shm_unlink(name.c_str()) == 0;
}

unsigned char* GetFrameSection() {
    return g_pSection;
}

unsigned char* GetFrameSlot(int slot) {
    if (g_pSection == nullptr || slot < 0 || slot >= kFrameSlotCount) {
        return nullptr;
    }
    return g_pSection + kFrameSlotBytes * static_cast<std::size_t>(slot);
}

std::size_t WriteFrameSlot(int slot, const void* data, std::size_t bytes) {
    unsigned char* target = GetFrameSlot(slot);
    if (target == nullptr || data == nullptr) {
        return 0;
    }
    const std::size_t count = bytes < kFrameSlotBytes ? bytes : kFrameSlotBytes;
    std::memcpy(target, data, count);
    return count;
}
