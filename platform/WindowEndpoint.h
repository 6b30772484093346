#pragma once
// The receiving side of a window addressed by its title: listens on
// <runtime folder>/windows/<title>/<pid> (<pid>-<n> for further endpoints of the same title
// in one process), socket mode 0600, and turns each message line (WindowMessage.h) into
// messageReceived on the thread the object lives in (the GUI thread for a window).
//
// A send is answered "ok" after every slot connected to messageReceived has returned, so
// connect with a direct connection (the default for an object on the same thread); the
// slot may close the window, run a nested event loop or delete this object. A post is
// answered "ok" at once and its signal follows from the event loop, posts in arrival order.
// Peers running as another user, malformed or overlong lines are answered "error" and never
// reach the signal. One message per connection; a connection closed before its line is
// complete is dropped without a signal, and one that has not sent its whole line within 2 s
// is answered "error" and dropped. At most 32 connections are kept: beyond that the oldest
// one that is not being handled is dropped ("error") to make room.
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

class CWindowEndpoint : public QObject {
    Q_OBJECT
public:
    explicit CWindowEndpoint(QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~CWindowEndpoint() override;

    // Starts listening under `title`. Stale sockets of dead processes in the title's folder
    // are removed first (a stale socket under our own name is replaced). False for an invalid
    // title (see IsValidWindowTitle), without a private runtime folder, or when the socket
    // cannot be made; the reason goes to standard error.
    // Listening again under another title first stops the old endpoint.
    bool Listen(const std::string& title);
    // Stops accepting and removes the socket file, so finders no longer see this window;
    // a send being handled still gets its answer. Call it when the window closes for good.
    void Close();

    bool IsListening() const { return m_nListenFd >= 0; }
    // The socket path while listening, else empty.
    const std::string& SocketPath() const { return m_strPath; }

signals:
    void messageReceived(unsigned message, long wParam, long lParam);

private:
    struct CConnection;

    bool BindFreeName(const std::string& folder);
    // Closes the connection without an answer; returns the next one.
    std::map<int, std::unique_ptr<CConnection>>::iterator
    Drop(std::map<int, std::unique_ptr<CConnection>>::iterator it);
    // Drops the oldest connection that is not being handled; false if every one is.
    bool MakeRoom();
    void AcceptPending();
    void ReadFrom(int fd);
    void Handle(int fd, const std::string& line);
    void AnswerAndDrop(int fd, const char* answer);

    std::string m_strPath;
    int m_nListenFd = -1;
    QSocketNotifier* m_pListenNotifier = nullptr;
    std::map<int, std::unique_ptr<CConnection>> m_connections;
    std::uint64_t m_nAccepted = 0;
};
