#include "WindowEndpoint.h"

#include "Diagnostics.h"

#include "WindowTitle.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// More open connections than this means a misbehaving peer: the oldest one that is not being
// handled makes room for the newcomer, so idle peers cannot keep real messages out.
constexpr std::size_t kMaxConnections = 32;
// A sender writes its line right after connecting; one that has not within this time is
// dropped ("error").
constexpr int kIdleTimeoutMs = 2000;

void WriteAnswer(int fd, const char* answer) {
    std::string line = std::string(answer) + "\n";
    // A few bytes always fit into a fresh socket's buffer; a peer that has gone is no error.
    ssize_t ignored = send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True if nothing answers at `path` any more; such a socket file may be replaced.
bool IsStaleSocket(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
                   errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// Notifiers and timers are retired with deleteLater: the one being dropped is usually the one
// whose activation is running.
void Retire(QSocketNotifier*& notifier) {
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
}

void Retire(QTimer*& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
        timer = nullptr;
    }
}

} // namespace

struct CWindowEndpoint::CConnection {
    int fd = -1;
    std::uint64_t nSerial = 0;           // accept order
    QSocketNotifier* notifier = nullptr; // child of the endpoint
    QTimer* idleTimer = nullptr;         // child of the endpoint
    std::string buffer;
    bool bHandling = false; // a send whose slots are running
};

CWindowEndpoint::CWindowEndpoint(QObject* parent) : QObject(parent) {}

CWindowEndpoint::~CWindowEndpoint() {
    Close();
    // Only sends whose handler deleted us are left: they were handled, so they get their "ok".
    for (auto& [fd, connection] : m_connections) {
        Retire(connection->notifier);
        Retire(connection->idleTimer);
        WriteAnswer(fd, "ok");
        close(fd);
    }
}

bool CWindowEndpoint::Listen(const std::string& title) {
    Close();
    if (!IsValidWindowTitle(title)) {
        Report("\"%s\" cannot be a window title address\n", title.c_str());
        return false;
    }
    std::optional<std::string> folder = GetWindowTitleFolder(title, true);
    if (!folder)
        return false;
    RemoveStaleWindowEndpoints(*folder);
    if (!BindFreeName(*folder))
        return false;
    m_pListenNotifier = new QSocketNotifier(m_nListenFd, QSocketNotifier::Read, this);
    connect(m_pListenNotifier, &QSocketNotifier::activated, this, &CWindowEndpoint::AcceptPending);
    return true;
}

bool CWindowEndpoint::BindFreeName(const std::string& folder) {
    const std::string pid = std::to_string(getpid());
    for (int n = 0; n < 100; ++n) {
        std::string path = folder + (n == 0 ? pid : pid + "-" + std::to_string(n));
        sockaddr_un address;
        if (!FillAddress(path, address)) {
            Report("socket path too long: %s\n", path.c_str());
            return false;
        }
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode) || !IsStaleSocket(path))
                continue; // another live endpoint of this process, or not ours to replace
            unlink(path.c_str());
        }
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            if (errno == EADDRINUSE)
                continue;
            Report("cannot bind %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        // Nobody can connect before listen(), so the mode is right before the first peer.
        if (chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
            Report("cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
            close(fd);
            unlink(path.c_str());
            return false;
        }
        m_nListenFd = fd;
        m_strPath = path;
        return true;
    }
    Report("no free endpoint name in %s\n", folder.c_str());
    return false;
}

void CWindowEndpoint::Close() {
    if (m_nListenFd >= 0) {
        Retire(m_pListenNotifier);
        close(m_nListenFd);
        m_nListenFd = -1;
        unlink(m_strPath.c_str());
        m_strPath.clear();
    }
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->second->bHandling)
            ++it;
        else
            it = Drop(it);
    }
}

std::map<int, std::unique_ptr<CWindowEndpoint::CConnection>>::iterator
CWindowEndpoint::Drop(std::map<int, std::unique_ptr<CConnection>>::iterator it) {
    Retire(it->second->notifier);
    Retire(it->second->idleTimer);
    close(it->first);
    return m_connections.erase(it);
}

bool CWindowEndpoint::MakeRoom() {
    auto oldest = m_connections.end();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (!it->second->bHandling &&
            (oldest == m_connections.end() || it->second->nSerial < oldest->second->nSerial))
            oldest = it;
    }
    if (oldest == m_connections.end())
        return false;
    WriteAnswer(oldest->first, "error");
    Drop(oldest);
    return true;
}

void CWindowEndpoint::AcceptPending() {
    for (;;) {
        int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // EAGAIN: all taken; anything else: try again on the next notification
        ucred peer{};
        socklen_t length = sizeof(peer);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid() ||
            (m_connections.size() >= kMaxConnections && !MakeRoom())) {
            WriteAnswer(fd, "error");
            close(fd);
            continue;
        }
        auto connection = std::make_unique<CConnection>();
        connection->fd = fd;
        connection->nSerial = ++m_nAccepted;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, fd] { ReadFrom(fd); });
        connection->idleTimer = new QTimer(this);
        connection->idleTimer->setSingleShot(true);
        connect(connection->idleTimer, &QTimer::timeout, this, [this, fd] {
            auto it = m_connections.find(fd);
            if (it != m_connections.end() && !it->second->bHandling)
                AnswerAndDrop(fd, "error");
        });
        connection->idleTimer->start(kIdleTimeoutMs);
        m_connections[fd] = std::move(connection);
    }
}

void CWindowEndpoint::ReadFrom(int fd) {
    auto it = m_connections.find(fd);
    if (it == m_connections.end() || it->second->bHandling)
        return;
    CConnection& connection = *it->second;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) { // closed before a whole line came, or a finder that only looked
        Drop(it);
        return;
    }
    connection.buffer.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = connection.buffer.find('\n');
    if (end == std::string::npos) {
        if (connection.buffer.size() >= kMaxWindowMessageLine)
            AnswerAndDrop(fd, "error");
        return;
    }
    if (end + 1 > kMaxWindowMessageLine) {
        AnswerAndDrop(fd, "error");
        return;
    }
    Handle(fd, connection.buffer.substr(0, end));
}

void CWindowEndpoint::Handle(int fd, const std::string& line) {
    std::optional<CWindowMessage> message = ParseWindowMessageLine(line);
    if (!message) {
        AnswerAndDrop(fd, "error");
        return;
    }
    const CWindowMessage m = *message;
    if (m.kind == WindowMessageKind::Post) {
        AnswerAndDrop(fd, "ok");
        QMetaObject::invokeMethod(
            this, [this, m] { emit messageReceived(m.nMessage, m.wParam, m.lParam); },
            Qt::QueuedConnection);
        return;
    }
    CConnection& connection = *m_connections.at(fd);
    connection.bHandling = true;
    connection.notifier->setEnabled(false);
    Retire(connection.idleTimer); // a handler may take its time
    QPointer<CWindowEndpoint> alive(this);
    emit messageReceived(m.nMessage, m.wParam, m.lParam);
    if (alive)
        AnswerAndDrop(fd, "ok");
}

void CWindowEndpoint::AnswerAndDrop(int fd, const char* answer) {
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    WriteAnswer(fd, answer);
    Drop(it);
}
