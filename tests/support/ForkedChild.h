#pragma once
// Running a piece of a test in a forked child: as another user, under resource limits, or in
// a mount namespace of its own, without changing the test process itself.
//
// Fork only while the test process has no other threads. The body must not use GoogleTest
// assertions (they would be lost with the child); it returns a small exit code instead.
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Exit code of a child that could not set up what the test needs (not a failure of the code
// under test); the test skips then.
inline constexpr int kChildSetupFailed = 77;

// Runs `body` in a forked child and returns its result (0..255), or -1 when the child died
// by a signal.
inline int RunInChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0)
        _exit(body() & 0xFF);
    if (child < 0)
        return -1;
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child with the user and group ids `id` (needs root).
inline int RunAsUser(uid_t id, const std::function<int()>& body) {
    return RunInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0)
            return kChildSetupFailed;
        return body();
    });
}

namespace detail {
inline bool WriteSmallFile(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}
} // namespace detail

// Runs `body` in a forked child that has a mount namespace of its own, so the body may mount
// over folders (mount("tmpfs", "/proc", "tmpfs", 0, nullptr)) without the rest of the machine
// seeing it. Without root the child enters a user namespace that maps only the caller's own
// user and group. kChildSetupFailed when the kernel refuses the namespaces.
inline int RunInPrivateMounts(const std::function<int()>& body) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    return RunInChild([&] {
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0)
                return kChildSetupFailed;
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !detail::WriteSmallFile("/proc/self/setgroups", "deny") ||
                !detail::WriteSmallFile("/proc/self/uid_map",
                                        std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !detail::WriteSmallFile("/proc/self/gid_map",
                                        std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                return kChildSetupFailed;
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return kChildSetupFailed;
        return body();
    });
}
