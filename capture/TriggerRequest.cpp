/*
 * Carries trigger requests between processes as a counter in shared memory, with a futex to sleep
 * and wake on it. The requester increments first and wakes afterwards; the waiter compares the
 * counter with the value it last saw, so a request made while nobody sleeps is still noticed.
 */
#include "TriggerRequest.h"

#include <climits>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Not FUTEX_PRIVATE: the word is shared between the station and the service.
long Futex(const std::atomic<std::uint32_t>* word, int op, std::uint32_t value,
           const timespec* timeout) {
    return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

} // namespace

void RequestSoftwareTrigger(SCaptureStatus& status, int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return;
    }
    std::atomic<std::uint32_t>& word = status.slotStatus[slot].nTriggerRequest;
    word.fetch_add(1, std::memory_order_acq_rel);
    Futex(&word, FUTEX_WAKE, INT_MAX, nullptr);
}

bool RequestSoftwareTrigger(int slot) {
    if (slot < 0 || slot >= kCaptureStatusSlots) {
        return false;
    }
    // Without O_CREAT a missing section is a failure and is not created here.
    const int fd = shm_open(GetCaptureStatusName().c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool done = false;
    // Owner, exact mode and size are checked before mapping; touching pages beyond the end of a
    // shorter section would raise SIGBUS.
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 0777) == 0600 &&
        info.st_size == static_cast<off_t>(kCaptureStatusBytes)) {
        void* view = mmap(nullptr, kCaptureStatusBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED) {
            auto* status = static_cast<SCaptureStatus*>(view);
            if (status->header.nMagic == kCaptureStatusMagic &&
                status->header.nVersion == kCaptureStatusVersion) {
                RequestSoftwareTrigger(*status, slot);
                done = true;
            }
            munmap(view, kCaptureStatusBytes);
        }
    }
    close(fd);
    return done;
}

std::uint32_t WaitForTriggerRequest(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                                    std::int64_t timeoutNs) {
    if (word.load(std::memory_order_acquire) == seen && timeoutNs > 0) {
        // 1500000000 ns becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
        timespec timeout{static_cast<time_t>(timeoutNs / 1000000000),
                         static_cast<long>(timeoutNs % 1000000000)};
        // The kernel compares the word with seen again before sleeping, so an increment after the
        // load above makes the call return at once.
        Futex(&word, FUTEX_WAIT, seen, &timeout);
    }
    // This may still equal seen after a timeout, a signal or a plain wake, so the caller has to
    // compare.
    return word.load(std::memory_order_acquire);
}

void WakeTriggerWaiters(const std::atomic<std::uint32_t>& word) {
    Futex(&word, FUTEX_WAKE, INT_MAX, nullptr);
}
