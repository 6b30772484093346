/*
 * Runs CWindowEndpoint over real Unix sockets in a temporary runtime folder and checks what its
 * signal delivers, what the client is answered and which socket files remain. Outside the test
 * that forks, endpoint and client share one process, and the endpoint handles input only while its
 * thread processes Qt events. Blocking client calls therefore run on a second thread through
 * WhileServing, while raw sockets are polled without blocking through ReadAnswer; both rest on
 * ServeUntil. A message is one line of text, answered with "ok" or "error".
 */
#include "WindowEndpoint.h"
#include "WindowTitle.h"

#include "../support/TempFolder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Received = std::tuple<unsigned, long, long>;

// Qt keeps references to argc and argv, so they are static and live as long as the application.
// The first call builds it and later calls return the same object, since a process may hold only
// one.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "platform_qt_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Serves events on this thread until `done` holds; gives up after 5 s so a fault cannot hang
// the suite (the caller's assertion then fails).
template <typename F> bool ServeUntil(F done) {
    // A steady clock keeps the limit at 5 s even if the system time is changed during the run.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents();
        // The short sleep keeps the loop from using a full core while another thread or process
        // does its part.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs a blocking client call on another thread while this thread serves the endpoints.
template <typename F> auto WhileServing(F call) {
    // An explicit async launch is needed: a deferred call would run only inside get(), on this
    // thread, where nobody would serve the endpoint it waits for.
    auto result = std::async(std::launch::async, call);
    ServeUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // get() has no time limit of its own, so the call passed in must end by itself, as the sends
    // with a 5000 ms timeout do.
    return result.get();
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the field, and the zeroed struct supplies the terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Returns a descriptor the caller must close, or -1. The kernel completes the connection through
// the listen queue before the endpoint accepts it, so this may run on the endpoint's own thread
// without deadlock.
int RawConnect(const std::string& path) {
    sockaddr_un address = AddressOf(path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whatever the peer has sent so far, without waiting.
std::string Peek(int fd) {
    char buffer[64];
    // MSG_PEEK leaves the bytes queued, so a later ReadAnswer still gets them. Nothing sent yet,
    // end of stream and an error all give an empty string.
    ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Reads the peer's answer up to its end of stream while this thread serves the endpoints.
std::string ReadAnswer(int fd) {
    std::string answer;
    bool ended = false;
    // The result is ignored: on a timeout the caller gets what has arrived so far, and its
    // comparison fails on that.
    ServeUntil([&] {
        char buffer[64];
        ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
        // EAGAIN only means that nothing has arrived yet, so polling goes on.
        ended = n == 0 || (n < 0 && errno != EAGAIN); // a reset also ends it
        return ended;
    });
    return answer;
}

// Writes raw bytes to an endpoint and returns its whole answer ("" if it just hung up).
std::string Exchange(const std::string& path, const std::string& bytes) {
    int fd = RawConnect(path);
    if (fd < 0)
        return "no connection";
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test program.
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    std::string answer = ReadAnswer(fd);
    close(fd);
    return answer;
}

// A socket file whose listener is gone, as a killed process leaves it.
void MakeStaleSocket(const std::string& path) {
    sockaddr_un address = AddressOf(path);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    // Closing a bound Unix socket does not unlink its file. The name stays behind and connecting
    // to it is refused.
    close(fd);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself, not at what a symbolic link points to. If it fails, the
    // zeroed struct gives mode 0.
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Every test gets its own runtime folder, so endpoints of a running station are never touched.
class WindowEndpoint : public ::testing::Test {
protected:
    // The variable is process-wide, so endpoints and finder calls on either thread resolve to this
    // test's folder. It has to be set before the first Listen or lookup.
    void SetUp() override {
        App();
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    }
    // Records every message the endpoint delivers.
    void Record(CWindowEndpoint& endpoint) {
        // The lambda runs on the thread that serves the endpoint, which is also the one that reads
        // m_received, so no lock is needed. The endpoint must not outlive the fixture whose
        // pointer it captures.
        QObject::connect(&endpoint, &CWindowEndpoint::messageReceived,
                         [this](unsigned m, long w, long l) { m_received.emplace_back(m, w, l); });
    }
    // Ends in a slash so that a socket's file name can be appended directly.
    std::string TitleFolder(const std::string& title) {
        return m_runtime / ("windows/" + title + "/");
    }

    CTempFolder m_runtime;
    std::vector<Received> m_received;
};

TEST_F(WindowEndpoint, ListeningMakesTheTitleFindableInPrivateFolders) {
    std::string path;
    {
        CWindowEndpoint endpoint;
        ASSERT_TRUE(endpoint.Listen("zizudoreV2.00"));
        path = endpoint.SocketPath();
        // The socket is named after the process id inside the title's folder, as in
        // windows/zizudoreV2.00/1234 for process 1234.
        EXPECT_EQ(path, TitleFolder("zizudoreV2.00") + std::to_string(getpid()));
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ModeOf(m_runtime / "windows"), 0700u);
        EXPECT_EQ(ModeOf(TitleFolder("zizudoreV2.00")), 0700u);
        EXPECT_TRUE(FindWindowByTitle("zizudoreV2.00"));
        EXPECT_FALSE(FindWindowByTitle("Dorvik"));
        // Titles are matched whole, so a leading part of a listening title finds nothing.
        EXPECT_FALSE(FindWindowByTitle("zizudoreV2"));
    }
    // The endpoint was destroyed at the end of the inner scope, which must take its socket file
    // along.
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(FindWindowByTitle("zizudoreV2.00"));
}

TEST_F(WindowEndpoint, SendAndPostDeliverTheMessageAndItsParameters) {
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    Record(endpoint);
    const std::string path = endpoint.SocketPath();

    EXPECT_TRUE(WhileServing([&] { return SendWindowMessage(path, kWmClose, 0, 0, 5000); }));
    EXPECT_TRUE(WhileServing([&] { return PostWindowMessage(path, kWmSwitchLanguage, 0, 1); }));
    EXPECT_TRUE(WhileServing([&] { return SendWindowMessage(path, 0xBEEF, -7, 123456789, 5000); }));
    // A post is answered before its handler runs, so the client calls having returned does not by
    // itself prove that all three messages were delivered.
    ServeUntil([&] { return m_received.size() == 3; });
    EXPECT_EQ(m_received,
              (std::vector<Received>{
                  {kWmClose, 0, 0}, {kWmSwitchLanguage, 0, 1}, {0xBEEF, -7, 123456789}}));
}

// The handler looks at what the client has been told so far when it runs.
TEST_F(WindowEndpoint, SendIsAnsweredAfterItsHandlerAndPostBefore) {
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    int client = -1;
    // The marker separates a handler that never ran from one that ran and saw no answer, which is
    // the empty string.
    std::string seenByHandler = "not run";
    QObject::connect(&endpoint, &CWindowEndpoint::messageReceived,
                     [&](unsigned, long, long) { seenByHandler = Peek(client); });

    client = RawConnect(endpoint.SocketPath());
    ASSERT_GE(client, 0);
    send(client, "send 0x0010 0 0\n", 16, MSG_NOSIGNAL);
    EXPECT_EQ(ReadAnswer(client), "ok\n");
    // Empty, not "not run": the handler ran, and at that moment the client had been told nothing.
    EXPECT_EQ(seenByHandler, "");
    close(client);

    seenByHandler = "not run";
    client = RawConnect(endpoint.SocketPath());
    ASSERT_GE(client, 0);
    send(client, "post 0x07F2 0 1\n", 16, MSG_NOSIGNAL);
    // Waits for the handler, not the answer, because the "ok" of a post can be read before the
    // handler has run.
    ServeUntil([&] { return seenByHandler != "not run"; });
    EXPECT_EQ(seenByHandler, "ok\n");
    EXPECT_EQ(ReadAnswer(client), "ok\n");
    close(client);
}

TEST_F(WindowEndpoint, MalformedInputIsRefusedWithoutReachingTheHandler) {
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    Record(endpoint);
    const std::string cases[] = {
        "hello\n",
        "0x0010 0\n",
        "send 0x0010 0 0 0\n",
        "post 0xZZ 1 2\n",
        std::string("\x00\x01\xff\xfe 0 0\n", 9),
        std::string(500, 'A'),                  // overlong, never a newline
        std::string(200, ' ') + "0x0010 0 0\n", // overlong, though well-formed
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        EXPECT_EQ(Exchange(endpoint.SocketPath(), bytes), "error\n");
    }
    // Gives a delivery that was still queued the chance to show up before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_received.empty());
    // The endpoint still serves well-formed messages afterwards.
    EXPECT_EQ(Exchange(endpoint.SocketPath(), "0x0010 0 0\n"), "ok\n");
    // A line without a kind word counts as a send, so its handler has finished by the time "ok" is
    // read and no further wait is needed.
    EXPECT_EQ(m_received, (std::vector<Received>{{kWmClose, 0, 0}}));
}

TEST_F(WindowEndpoint, LineArrivingInPiecesIsJoinedAndUnfinishedLineIsDropped) {
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    Record(endpoint);

    int unfinished = RawConnect(endpoint.SocketPath());
    send(unfinished, "send 0x0010", 11, MSG_NOSIGNAL);
    int pieces = RawConnect(endpoint.SocketPath());
    send(pieces, "send 0x00", 9, MSG_NOSIGNAL);
    // Lets the endpoint accept both connections and read the first halves, so that the rest of the
    // line comes as a separate read. "send 0x00" and "12 1 2" then join to message 0x0012 with
    // parameters 1 and 2.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    close(unfinished);
    send(pieces, "12 1 2\n", 7, MSG_NOSIGNAL);
    EXPECT_EQ(ReadAnswer(pieces), "ok\n");
    close(pieces);
    EXPECT_EQ(m_received, (std::vector<Received>{{0x0012, 1, 2}}));
}

TEST_F(WindowEndpoint, TitlesThatAreNoFolderNameAreRefused) {
    for (const char* title : {"", ".", "..", "a/b", "/Dorvik", "Dorvik/"}) {
        SCOPED_TRACE(title);
        CWindowEndpoint endpoint;
        EXPECT_FALSE(endpoint.Listen(title));
        EXPECT_FALSE(endpoint.IsListening());
        EXPECT_FALSE(FindWindowByTitle(title));
    }
    // A refused title must leave nothing on disk; making the folder for "a/b" would have left
    // windows/a behind.
    EXPECT_FALSE(Exists(m_runtime / "a"));
    EXPECT_FALSE(Exists(m_runtime / "windows/a"));
}

TEST_F(WindowEndpoint, StaleSocketsAreRemovedByTheFinder) {
    CWindowEndpoint live;
    ASSERT_TRUE(live.Listen("Dorvik"));
    // The name stands where a process id would, but is larger than Linux hands out, so it cannot
    // clash with a live process.
    const std::string stale = TitleFolder("Dorvik") + "999999999";
    MakeStaleSocket(stale);
    ASSERT_TRUE(Exists(stale));

    // Listing removes stale sockets as a side effect. No events are processed here, so a live
    // endpoint is recognised without having to answer.
    EXPECT_EQ(ListWindowEndpoints("Dorvik"), std::vector<std::string>{live.SocketPath()});
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live.SocketPath()));

    // A title whose only socket is stale is not found.
    MakeStaleSocket(stale);
    live.Close();
    EXPECT_FALSE(FindWindowByTitle("Dorvik"));
    EXPECT_FALSE(Exists(stale));
}

TEST_F(WindowEndpoint, StaleSocketsAreRemovedWhenAnEndpointStarts) {
    // Passing true creates the folder, which must exist before a socket can be bound inside it.
    ASSERT_TRUE(GetWindowTitleFolder("Dorvik", true));
    const std::string stale = TitleFolder("Dorvik") + "999999999";
    MakeStaleSocket(stale);
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    EXPECT_FALSE(Exists(stale));
}

// Connections that never finish their line are dropped after a short wait, and while they are
// held they never keep a real message out.
TEST_F(WindowEndpoint, IdleConnectionsNeitherStayNorCrowdOutASend) {
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    Record(endpoint);
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        int fd = RawConnect(endpoint.SocketPath());
        ASSERT_GE(fd, 0);
        if (i % 2 == 1)
            send(fd, "send 0x00", 9, MSG_NOSIGNAL); // half a line
        idle.push_back(fd);
        // Serves events after each connection so that the endpoint takes them up one by one
        // instead of leaving them all in the listen queue.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(WhileServing(
        [&] { return SendWindowMessage(endpoint.SocketPath(), kWmClose, 0, 0, 5000); }));
    EXPECT_EQ(m_received, (std::vector<Received>{{kWmClose, 0, 0}}));

    std::vector<bool> closedByEndpoint(idle.size(), false);
    auto allClosed = [&] {
        for (std::size_t i = 0; i < idle.size(); ++i) {
            char buffer[16];
            ssize_t n;
            // Discards anything the endpoint sent before hanging up, since end of stream is
            // reported only after the queued bytes are read.
            while ((n = recv(idle[i], buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
            }
            if (n == 0 || errno != EAGAIN)
                closedByEndpoint[i] = true;
        }
        return std::count(closedByEndpoint.begin(), closedByEndpoint.end(), false) == 0;
    };
    EXPECT_TRUE(ServeUntil(allClosed));
    for (int fd : idle)
        close(fd);
}

TEST_F(WindowEndpoint, StaleSocketUnderTheOwnProcessIdIsReplaced) {
    ASSERT_TRUE(GetWindowTitleFolder("Dorvik", true));
    const std::string own = TitleFolder("Dorvik") + std::to_string(getpid());
    // bind fails on a path that already exists, so Listen has to clear the leftover file before it
    // can use the plain process id as its name.
    MakeStaleSocket(own);
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    EXPECT_EQ(endpoint.SocketPath(), own);
    EXPECT_TRUE(FindWindowByTitle("Dorvik"));
}

TEST_F(WindowEndpoint, TwoEndpointsOfOneTitleAreBothFoundAndAddressedApart) {
    CWindowEndpoint first, second;
    ASSERT_TRUE(first.Listen("Dorvik"));
    ASSERT_TRUE(second.Listen("Dorvik"));
    // Both live in one process, so the process id alone cannot name both sockets.
    ASSERT_NE(first.SocketPath(), second.SocketPath());
    std::vector<long> toFirst, toSecond;
    QObject::connect(&first, &CWindowEndpoint::messageReceived,
                     [&](unsigned, long w, long) { toFirst.push_back(w); });
    QObject::connect(&second, &CWindowEndpoint::messageReceived,
                     [&](unsigned, long w, long) { toSecond.push_back(w); });

    std::vector<std::string> endpoints = ListWindowEndpoints("Dorvik");
    ASSERT_EQ(endpoints.size(), 2u);
    for (const std::string& path : endpoints) {
        // The tag follows the path, not the position in the list, so the test does not depend on
        // listing order.
        long tag = path == first.SocketPath() ? 1 : 2;
        EXPECT_TRUE(WhileServing([&] { return SendWindowMessage(path, 0x0400, tag, 0, 5000); }));
    }
    EXPECT_EQ(toFirst, std::vector<long>{1});
    EXPECT_EQ(toSecond, std::vector<long>{2});
}

// The station's Exit: while a window of the title is found, send it the close message and
// look again. Each window stops being findable inside its close handler.
TEST_F(WindowEndpoint, ClosingEveryWindowOfATitleEndsOnceAllHaveClosed) {
    CWindowEndpoint first, second;
    int closed = 0;
    for (CWindowEndpoint* window : {&first, &second}) {
        ASSERT_TRUE(window->Listen("Dorvik"));
        QObject::connect(window, &CWindowEndpoint::messageReceived,
                         [&, window](unsigned m, long, long) {
                             if (m == kWmClose) {
                                 window->Close();
                                 ++closed;
                             }
                         });
    }
    int rounds = WhileServing([] {
        int n = 0;
        std::vector<std::string> found;
        // Each send is answered after its handler has closed the window, so the next listing is
        // one shorter: two, one, none, which makes two rounds. The limit of 10 ends the loop if a
        // window stays findable.
        while (n < 10 && !(found = ListWindowEndpoints("Dorvik")).empty()) {
            SendWindowMessage(found.front(), kWmClose, 0, 0, 5000);
            ++n;
        }
        return n;
    });
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(closed, 2);
}

TEST_F(WindowEndpoint, SendWhoseHandlerDeletesTheEndpointIsStillAnswered) {
    auto* endpoint = new CWindowEndpoint;
    ASSERT_TRUE(endpoint->Listen("Dorvik"));
    const std::string path = endpoint->SocketPath();
    // The endpoint is destroyed while it is emitting its own signal, yet the client's connection
    // has to last until "ok" is written. The handler owns the deletion, so the test must not touch
    // the pointer after the send.
    QObject::connect(endpoint, &CWindowEndpoint::messageReceived,
                     [endpoint](unsigned, long, long) { delete endpoint; });
    EXPECT_TRUE(WhileServing([&] { return SendWindowMessage(path, kWmClose, 0, 0, 5000); }));
    EXPECT_FALSE(Exists(path));
}

TEST_F(WindowEndpoint, SendFailsWhenNobodyAnswersInTime) {
    // Listening, but no event loop ever serves it.
    ASSERT_TRUE(GetWindowTitleFolder("Dorvik", true));
    const std::string path = TitleFolder("Dorvik") + "1";
    sockaddr_un address = AddressOf(path);
    // Connections are completed by the kernel and then never read, so the client gets in but waits
    // for an answer until its 100 ms run out.
    int mute = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(mute, 4), 0);
    EXPECT_TRUE(FindWindowByTitle("Dorvik"));
    EXPECT_FALSE(SendWindowMessage(path, kWmClose, 0, 0, 100));
    EXPECT_FALSE(PostWindowMessage(path, kWmClose, 0, 0, 100));
    close(mute);
    // With the listener gone the file remains, and the send now fails because the connection is
    // refused.
    EXPECT_FALSE(SendWindowMessage(path, kWmClose, 0, 0, 100));
}

// A peer running as another user gets "error" even if the file modes would let it in.
TEST_F(WindowEndpoint, PeerOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    CWindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen("Dorvik"));
    Record(endpoint);
    // Connecting needs search permission on each folder and write permission on the socket.
    // Opening both leaves the endpoint's own check of the peer as the barrier under test.
    for (const std::string& folder :
         {m_runtime.Path(), m_runtime / "windows", TitleFolder("Dorvik")})
        chmod(folder.c_str(), 0711);
    chmod(endpoint.SocketPath().c_str(), 0666);
    // Built before the fork because the child must not allocate, and SocketPath() hands over a
    // string.
    sockaddr_un address = AddressOf(endpoint.SocketPath());

    pid_t child = fork();
    // The group is changed first, since a process that has given up root may no longer change it.
    // Exit codes tell the steps apart: 2 for the identity, 3 for the connection, 5 for a wrong
    // answer.
    if (child == 0) {
        // Only system calls from here on: this copy of a threaded process must not allocate.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            _exit(3);
        // The endpoint may answer and hang up before the line is sent (the send then fails
        // with EPIPE); the answer is still there to read.
        ssize_t sent = send(fd, "send 0x0010 0 0\n", 16, MSG_NOSIGNAL);
        (void)sent;
        char answer[16] = {};
        ssize_t n = read(fd, answer, sizeof(answer));
        _exit(n == 6 && std::memcmp(answer, "error\n", 6) == 0 ? 0 : 5);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // The child blocks until the endpoint answers, and this thread serves the endpoint, so waitpid
    // must only poll. A child that overruns is killed and reaped, and WIFEXITED then fails.
    if (!ServeUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_received.empty());
}

} // namespace
