/*
 * Keeps the shared status section through which a capture process reports on its camera slots and
 * other processes follow it. The writer maps the section once and resets it, then brackets each
 * frame and each info update with a Begin and End pair that makes a sequence number odd and then
 * even. Ending a frame also bumps the wake word, which releases readers asleep in WaitForFrame;
 * they then copy pixels with CopySlotConsistent, which keeps a copy only if the sequence stood
 * still. Readers judge whether the writer lives from its pid, start ticks and heartbeat.
 */
#include "CaptureStatus.h"

#include "FrameSection.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The one writable mapping of this process. No lock guards it, so creating and releasing the
// section must not overlap, and pointers handed out earlier are invalid after a release.
SCaptureStatus* g_pWritten = nullptr;

// Field 22 (start time in clock ticks since boot) of /proc/<pid>/stat; 0 when unreadable.
// The command name (field 2) may hold blanks and parentheses, so counting starts after the
// last ')'.
std::uint64_t ProcessStartTicks(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) {
        return 0;
    }
    char line[1024];
    const std::size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[length] = '\0';
    const char* cursor = std::strrchr(line, ')');
    if (cursor == nullptr) {
        return 0;
    }
    // After ')' come field 3 (state) ... field 22.
    int field = 2;
    // Each blank starts the next field: in ") S 1 ..." the first blank raises the count from 2 to
    // 3, the state. At field 22 the number begins right after the blank, and strtoull stops at the
    // next one.
    for (const char* p = cursor + 1; *p != '\0'; ++p) {
        if (*p == ' ') {
            ++field;
            if (field == 22) {
                return std::strtoull(p + 1, nullptr, 10);
            }
        }
    }
    return 0;
}

// Checks that the object is a regular file of the effective user with mode 0600 and the exact
// section size. With `fix` set, the writer's case, a wrong mode or size is corrected first; a
// wrong owner is refused either way. Readers pass false and change nothing.
bool IsPrivateOfSize(int fd, bool fix) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    if (fix) {
        if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
            return false;
        }
        if (static_cast<std::size_t>(info.st_size) != kCaptureStatusBytes &&
            ftruncate(fd, static_cast<off_t>(kCaptureStatusBytes)) != 0) {
            return false;
        }
        // The earlier fstat result is stale after fchmod or ftruncate, so the final check needs
        // fresh values.
        if (fstat(fd, &info) != 0) {
            return false;
        }
    }
    return (info.st_mode & 07777) == 0600 &&
           static_cast<std::size_t>(info.st_size) == kCaptureStatusBytes;
}

// Calls the kernel directly because the C library offers no futex wrapper. For FUTEX_WAIT the
// timeout is relative; FUTEX_WAKE ignores it and takes the number of waiters to wake in `value`.
long Futex(const void* word, int op, std::uint32_t value, const struct timespec* timeout) {
    return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

} // namespace

std::string GetCaptureStatusName() {
    return GetFrameSectionName() + "-status";
}

// CLOCK_MONOTONIC is shared by all processes of one boot and does not jump when the wall clock is
// set, so a reader can subtract a time stamped by the service from its own.
std::int64_t CaptureClockNs() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

SCaptureStatus* CreateCaptureStatus() {
    // A second call returns the existing mapping without resetting it, so counters and slot states
    // survive.
    if (g_pWritten != nullptr) {
        return g_pWritten;
    }
    const std::string name = GetCaptureStatusName();
    // Without O_EXCL an existing object is opened rather than refused, which lets a restarted
    // service reuse the memory that readers still have mapped.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    if (!IsPrivateOfSize(fd, true)) {
        close(fd);
        return nullptr;
    }
    void* view = mmap(nullptr, kCaptureStatusBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd); // the mapping keeps the object
    if (view == MAP_FAILED) {
        return nullptr;
    }
    auto* status = static_cast<SCaptureStatus*>(view);
    // Readers must not trust a half-written header: the magic goes first to 0 and last to its
    // value. The wake word survives, so a reader asleep on it is woken by the next frame.
    __atomic_store_n(&status->header.nMagic, 0u, __ATOMIC_RELEASE);
    const std::uint32_t wake = status->header.nWake.load(std::memory_order_relaxed);
    for (SCaptureSlotStatus& slot : status->slotStatus) {
        slot.nInfoSequence.store(0, std::memory_order_relaxed);
        slot.nSequence.store(0, std::memory_order_relaxed);
        slot.nLastFrameNs.store(0, std::memory_order_relaxed);
        slot.nState.store(static_cast<std::uint32_t>(ECaptureState::kOpening),
                          std::memory_order_relaxed);
        slot.nWidth = slot.nHeight = 0;
        slot.nRateNumerator = 0;
        // Together with numerator 0 this gives the rate 0/1, meaning unknown, and avoids a zero
        // denominator.
        slot.nRateDenominator = 1;
        slot.nExposureRequested = slot.nExposureActual = -1;
        slot.nGainRequested = slot.nGainActual = -1;
        slot.nControlFlags = 0;
        slot.nReserved = 0;
        std::memset(slot.szDevicePath, 0, sizeof(slot.szDevicePath));
        std::memset(slot.szDeviceName, 0, sizeof(slot.szDeviceName));
        std::memset(slot.szDeviceSerial, 0, sizeof(slot.szDeviceSerial));
        slot.nPartNumber.store(0, std::memory_order_relaxed);
        std::memset(slot.szPadding, 0, sizeof(slot.szPadding));
    }
    std::memset(status->szPadding, 0, sizeof(status->szPadding));
    SCaptureStatusHeader& header = status->header;
    header.nVersion = kCaptureStatusVersion;
    header.nSize = static_cast<std::uint32_t>(kCaptureStatusBytes);
    header.nSlotCount = kCaptureStatusSlots;
    header.nServicePid = static_cast<std::int32_t>(getpid());
    header.nReserved = 0;
    header.nServiceStartTicks = ProcessStartTicks(getpid());
    header.nServiceStartNs = CaptureClockNs();
    // The first heartbeat equals the start time, so the service counts as alive before its first
    // call to Heartbeat.
    header.nHeartbeatNs.store(header.nServiceStartNs, std::memory_order_relaxed);
    header.nWake.store(wake, std::memory_order_relaxed);
    std::memset(header.szPadding, 0, sizeof(header.szPadding));
    // The release store pairs with the acquire load in Map: a reader that sees the magic also sees
    // the header fields and slot resets written before it.
    __atomic_store_n(&header.nMagic, kCaptureStatusMagic, __ATOMIC_RELEASE);
    g_pWritten = status;
    return status;
}

// Opens the object only to learn its owner, so another user's section keeps its name. Mode and
// size are not checked here, unlike in Map.
bool UnlinkCaptureStatus() {
    const std::string name = GetCaptureStatusName();
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    close(fd);
    return ours && shm_unlink(name.c_str()) == 0;
}

SCaptureStatus* GetWrittenCaptureStatus() {
    return g_pWritten;
}

void ReleaseCaptureStatus() {
    if (g_pWritten != nullptr) {
        munmap(g_pWritten, kCaptureStatusBytes);
        g_pWritten = nullptr;
    }
}

// Call it before the first pixel of a frame is written and pair it with EndSlotWrite. Setting the
// low bit instead of adding 1 makes a repeated call harmless: 4 becomes 5, and 5 stays 5. The
// relaxed load suffices because each slot has a single writer.
void BeginSlotWrite(SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    std::atomic<std::uint64_t>& sequence = status.slotStatus[slot].nSequence;
    const std::uint64_t value = sequence.load(std::memory_order_relaxed);
    sequence.store(value | 1u, std::memory_order_relaxed); // odd: a write is under way
    // Keeps the odd value ahead of the pixel writes that follow. Without it a reader could copy
    // new pixels while still seeing the old even number.
    std::atomic_thread_fence(std::memory_order_release);
}

void EndSlotWrite(SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    SCaptureSlotStatus& target = status.slotStatus[slot];
    const std::uint64_t value = target.nSequence.load(std::memory_order_relaxed);
    // From 5 this gives 6. The release order makes the finished pixels and the part number visible
    // to a reader that loads the even value with acquire.
    target.nSequence.store((value | 1u) + 1, std::memory_order_release); // even again, +2
    target.nLastFrameNs.store(CaptureClockNs(), std::memory_order_release);
    // The word changes after the sequence is even, so a woken reader finds the frame complete, and
    // before the wake call, so a reader about to sleep notices the change.
    status.header.nWake.fetch_add(1, std::memory_order_release);
    Futex(&status.header.nWake, FUTEX_WAKE, INT_MAX, nullptr);
}

void SetSlotPartNumber(SCaptureStatus& status, int slot, std::int64_t partNumber) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    // Ordered by the sequence lock around it, like the pixels.
    status.slotStatus[slot].nPartNumber.store(partNumber, std::memory_order_relaxed);
}

// Works like BeginSlotWrite on a separate counter, so an update of the device details neither
// disturbs readers copying pixels nor counts as a frame.
void BeginSlotInfoWrite(SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    std::atomic<std::uint32_t>& sequence = status.slotStatus[slot].nInfoSequence;
    sequence.store(sequence.load(std::memory_order_relaxed) | 1u, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void EndSlotInfoWrite(SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    std::atomic<std::uint32_t>& sequence = status.slotStatus[slot].nInfoSequence;
    sequence.store((sequence.load(std::memory_order_relaxed) | 1u) + 1,
                   std::memory_order_release); // even again
}

// The state is a single atomic word outside both sequence locks, so it may change at any time, and
// a reader must not assume that it belongs to a particular frame.
void SetSlotState(SCaptureStatus& status, int slot, ECaptureState state) {
    if (slot >= 0 && slot < kCaptureStatusSlots) {
        status.slotStatus[slot].nState.store(static_cast<std::uint32_t>(state),
                                             std::memory_order_release);
    }
}

void Heartbeat(SCaptureStatus& status) {
    status.header.nHeartbeatNs.store(CaptureClockNs(), std::memory_order_release);
}

void CopyStatusText(char* field, std::size_t size, const std::string& text) {
    if (field == nullptr || size == 0) {
        return;
    }
    // One byte is kept for the terminator. Example: a size of 4 and "ab" followed by the two-byte
    // letter C3 A9 give length 3; the byte at index 3 is a continuation byte, so length drops to 2
    // and the field holds "ab" and two zeros.
    std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    // Never cut inside a UTF-8 sequence: step back over continuation bytes.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(field, text.data(), length);
    // Clears the whole rest of the field, so nothing of a longer earlier text remains and at least
    // one NUL follows.
    std::memset(field + length, 0, size - length);
}

CCaptureStatusReader::~CCaptureStatusReader() {
    Unmap();
}

// Returns at once while a mapping is held, without checking the header again. That mapping stays
// on the same object even after its name is removed, so a reader must call Unmap before Map can
// find a newly created one.
bool CCaptureStatusReader::Map() {
    if (m_pStatus != nullptr) {
        return true;
    }
    const std::string name = GetCaptureStatusName();
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    if (!IsPrivateOfSize(fd, false)) {
        close(fd);
        return false;
    }
    void* view = mmap(nullptr, kCaptureStatusBytes, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) {
        return false;
    }
    const auto* status = static_cast<const SCaptureStatus*>(view);
    // A service that is (re)starting clears the magic for a moment; the reader then tries again.
    if (__atomic_load_n(&status->header.nMagic, __ATOMIC_ACQUIRE) != kCaptureStatusMagic ||
        status->header.nVersion != kCaptureStatusVersion ||
        status->header.nSize != kCaptureStatusBytes ||
        status->header.nSlotCount != static_cast<std::uint32_t>(kCaptureStatusSlots)) {
        munmap(view, kCaptureStatusBytes);
        return false;
    }
    m_pStatus = status;
    return true;
}

void CCaptureStatusReader::Unmap() {
    if (m_pStatus != nullptr) {
        munmap(const_cast<SCaptureStatus*>(m_pStatus), kCaptureStatusBytes);
        m_pStatus = nullptr;
    }
}

bool CCaptureStatusReader::IsServiceAlive(std::int64_t maxAgeNs) const {
    if (m_pStatus == nullptr ||
        __atomic_load_n(&m_pStatus->header.nMagic, __ATOMIC_ACQUIRE) != kCaptureStatusMagic) {
        return false;
    }
    const pid_t pid = m_pStatus->header.nServicePid;
    // Signal 0 only tests whether the process exists; EPERM means that it does but belongs to
    // another user. Zero and negative pids are ruled out first because kill would address process
    // groups with them.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) {
        return false;
    }
    const std::uint64_t ticks = m_pStatus->header.nServiceStartTicks;
    // Stored ticks of 0 mean the service could not read its own start time; the comparison is then
    // skipped, and the pid and heartbeat decide.
    if (ticks != 0 && ProcessStartTicks(pid) != ticks) {
        return false; // the pid now belongs to another process
    }
    const std::int64_t beat = m_pStatus->header.nHeartbeatNs.load(std::memory_order_acquire);
    // Catches a process that exists but hangs. With a limit of 1 s, a beat 0.9 s old passes and
    // one 1.1 s old fails.
    return CaptureClockNs() - beat <= maxAgeNs;
}

std::uint64_t PublishedFrames(const SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return 0;
    }
    // Halving ignores a write under way: during the third frame the sequence is 5, which still
    // gives 2.
    return status.slotStatus[slot].nSequence.load(std::memory_order_acquire) / 2;
}

// The caller must make sure that `bytes` fits both buffers. A bad slot, a null pointer or a
// `maxTries` below 1 returns 1 and leaves `target` untouched.
std::uint64_t CopySlotConsistent(const SCaptureStatus& status, int slot,
                                 const unsigned char* source, unsigned char* target,
                                 std::size_t bytes, int maxTries, std::int64_t* partNumber) {
    if (slot < 0 || slot >= kCaptureStatusSlots || source == nullptr || target == nullptr) {
        return 1;
    }
    const std::atomic<std::uint64_t>& sequence = status.slotStatus[slot].nSequence;
    for (int attempt = 0; attempt < maxTries; ++attempt) {
        const std::uint64_t before = sequence.load(std::memory_order_acquire);
        if (before & 1u) {
            // The writer is in the middle of a frame (a copy takes well under a millisecond).
            struct timespec pause {
                0, 50000
            };
            nanosleep(&pause, nullptr);
            // Waiting uses up a try, so the default of 8 tries bounds the requested sleep to 0.4
            // ms in all.
            continue;
        }
        std::memcpy(target, source, bytes);
        if (partNumber != nullptr) {
            *partNumber = status.slotStatus[slot].nPartNumber.load(std::memory_order_relaxed);
        }
        // Keeps the copy ahead of the second load of the sequence. Without it that load could
        // happen early and miss a write that began during the copy: 6 before and 7 after must
        // discard the copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) {
            return before;
        }
    }
    return 1;
}

// Pass the value returned by the previous call as `seen`; a frame published in between then
// returns at once. The result may still equal `seen`, after a timeout or an early wake by a
// signal, so callers must compare. Only inequality matters, so the counter may wrap.
std::uint32_t WaitForFrame(const SCaptureStatus& status, std::uint32_t seen,
                           std::int64_t timeoutNs) {
    const std::uint32_t now = status.header.nWake.load(std::memory_order_acquire);
    if (now != seen) {
        return now;
    }
    struct timespec timeout {};
    // Splits the time because tv_nsec must stay below one second: 1500000000 becomes 1 s and
    // 500000000 ns.
    timeout.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
    timeout.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
    // Not FUTEX_PRIVATE: the word is shared with another process.
    Futex(&status.header.nWake, FUTEX_WAIT, seen, &timeout);
    return status.header.nWake.load(std::memory_order_acquire);
}
