#include "WindowTitle.h"

#include "Diagnostics.h"

#include "PathText.h"
#include "RuntimeDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A folder only we can use, made if missing and `create` is set.
bool EnsurePrivateFolder(const std::string& path, bool create) {
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Report("cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        Report("%s is not a private folder of ours\n", path.c_str());
        return false;
    }
    return true;
}

// A connected stream socket to `path`, or -1 with errno set. Non-blocking from here on.
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A local stream connect completes at once or fails at once (EAGAIN: backlog full).
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    // The folder is private, but a socket run by another user is still not ours to talk to.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Endpoint names are "<pid>" or "<pid>-<n>". True when the process named is gone; names of
// another form have no owner to ask and count as gone.
bool OwnerIsGone(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9 || (digits < name.size() && name[digits] != '-'))
        return true;
    pid_t pid = static_cast<pid_t>(std::strtol(name.substr(0, digits).c_str(), nullptr, 10));
    return pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH);
}

// Removes the socket if nobody listens on it and its process is gone. A socket just bound by a
// live process that has not reached listen() yet refuses connections too; it stays.
void RemoveIfStale(const std::string& path, const std::string& name) {
    int error = 0;
    int fd = ConnectTo(path);
    if (fd >= 0)
        close(fd);
    else
        error = errno;
    if (error == ECONNREFUSED && OwnerIsGone(name))
        unlink(path.c_str());
}

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return false;
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Writes the line, then reads the one-line answer; true only for "ok".
bool Deliver(const std::string& endpoint, const CWindowMessage& message, int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int fd = ConnectTo(endpoint);
    if (fd < 0)
        return false;
    const std::string line = FormatWindowMessageLine(message);
    std::size_t sent = 0;
    while (sent < line.size()) {
        if (!WaitReady(fd, POLLOUT, deadline)) {
            close(fd);
            return false;
        }
        ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            close(fd);
            return false;
        }
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string answer;
    for (;;) {
        std::size_t end = answer.find('\n');
        if (end != std::string::npos) {
            answer.resize(end);
            break;
        }
        if (answer.size() > 16 || !WaitReady(fd, POLLIN, deadline)) {
            close(fd);
            return false;
        }
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            close(fd); // the receiver went away before it answered
            return false;
        }
        if (n > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer == "ok";
}

} // namespace

bool IsValidWindowTitle(const std::string& title) {
    return !title.empty() && title.size() <= 200 && title != "." && title != ".." &&
           title.find('/') == std::string::npos && title.find('\0') == std::string::npos;
}

std::optional<std::string> GetWindowTitleFolder(const std::string& title, bool create) {
    if (!IsValidWindowTitle(title))
        return std::nullopt;
    std::optional<std::string> runtime = GetRuntimeFolder();
    if (!runtime)
        return std::nullopt;
    std::string windows = *runtime + "windows/";
    std::string folder = windows + title + "/";
    if (!EnsurePrivateFolder(windows, create) || !EnsurePrivateFolder(folder, create))
        return std::nullopt;
    return folder;
}

std::vector<std::string> ListWindowEndpoints(const std::string& title) {
    std::vector<std::string> endpoints;
    std::optional<std::string> folder = GetWindowTitleFolder(title, false);
    if (!folder)
        return endpoints;
    DIR* dir = opendir(folder->c_str());
    if (!dir)
        return endpoints;
    while (dirent* entry = readdir(dir)) {
        std::string path = *folder + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        int fd = ConnectTo(path);
        if (fd >= 0) {
            close(fd);
            endpoints.push_back(path);
        } else if (errno == ECONNREFUSED && OwnerIsGone(entry->d_name)) {
            unlink(path.c_str()); // left behind by a dead process
        }
    }
    closedir(dir);
    std::sort(endpoints.begin(), endpoints.end());
    return endpoints;
}

void RemoveStaleWindowEndpoints(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string path = WithSlash(folder) + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            RemoveIfStale(path, entry->d_name);
    }
    closedir(dir);
}

bool FindWindowByTitle(const std::string& title) {
    return !ListWindowEndpoints(title).empty();
}

bool SendWindowMessage(const std::string& endpoint, unsigned message, long wParam, long lParam,
                       int timeoutMs) {
    return Deliver(endpoint, {WindowMessageKind::Send, message, wParam, lParam}, timeoutMs);
}

bool PostWindowMessage(const std::string& endpoint, unsigned message, long wParam, long lParam,
                       int timeoutMs) {
    return Deliver(endpoint, {WindowMessageKind::Post, message, wParam, lParam}, timeoutMs);
}
