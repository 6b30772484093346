/*
 * Runs a mosquitto broker as a child process and a client that gathers what it publishes. The port
 * is fixed at construction and the configuration, log and persistence data share one folder, so a
 * broker can be stopped or killed and started again at the same address. The client's callbacks
 * run on the library's network thread and share the message list and connection flag with the test
 * thread under a mutex, while the test thread polls for results.
 */
#include "BrokerFixture.h"

#include "FreePort.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The condition is tested before the clock, so it is evaluated at least once even with a zero
// limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

static bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
}

CTestBroker::CTestBroker(std::string extraConfig) : m_strExtra(std::move(extraConfig)) {
    m_nPort = FreeTcpPort();
}

CTestBroker::~CTestBroker() {
    Stop();
}

bool CTestBroker::Start() {
    const std::string conf = m_folder / "mosquitto.conf";
    // Started as root, mosquitto would turn into user "mosquitto", who cannot read the test's
    // folders: it stays the test's user.
    const passwd* user = getpwuid(getuid());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the child reads it.
    std::ofstream(conf) << "listener " << m_nPort << " 127.0.0.1\n"
                        << "user " << (user ? user->pw_name : "root") << "\n"
                        << "persistence true\npersistence_location " << m_folder.Path() << "\n"
                        << m_strExtra;
    const std::string log = m_folder / "mosquitto.log";
    m_pid = fork();
    if (m_pid == 0) {
        // Append mode keeps the output of earlier runs when the broker is restarted.
        freopen(log.c_str(), "a", stderr);
        freopen(log.c_str(), "a", stdout);
        execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output inherited
        // from the test process; the parent then sees no listener and Start returns false after 5
        // s.
        _exit(127);
    }
    return WaitUntil([&] { return Accepts(m_nPort); }, std::chrono::seconds(5));
}

void CTestBroker::Stop() {
    // The guard matters beyond a repeated call: kill() with pid -1 would signal every process this
    // user may signal.
    if (m_pid <= 0)
        return;
    // SIGTERM lets mosquitto save its persistent state on the way out, which SIGKILL in Kill9 does
    // not.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void CTestBroker::Kill9() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

CCollector::CCollector(int port, const std::string& clientId) {
    mosquitto_lib_init();
    m_pClient = mosquitto_new(clientId.c_str(), false, this); // a session that outlives restarts
    mosquitto_connect_callback_set(m_pClient, [](mosquitto* m, void* self, int rc) {
        if (rc != 0)
            return;
        // Subscribing here repeats it after every reconnect. QoS 1 lets the broker queue messages
        // for the session while the client is away.
        mosquitto_subscribe(m, nullptr, "torvane/#", 1);
        auto* c = static_cast<CCollector*>(self);
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_bConnected = true;
    });
    mosquitto_disconnect_callback_set(m_pClient, [](mosquitto*, void* self, int) {
        auto* c = static_cast<CCollector*>(self);
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_bConnected = false;
    });
    mosquitto_message_callback_set(m_pClient, [](mosquitto*, void* self,
                                                 const mosquitto_message* m) {
        auto* c = static_cast<CCollector*>(self);
        std::lock_guard<std::mutex> lock(c->m_mutex);
        // The library frees the message after the callback returns, so topic and payload are
        // copied.
        c->m_messages.push_back({QString::fromUtf8(m->topic),
                                 QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                                 m->retain});
    });
    // A constant one-second delay without back-off, so the client returns soon after a broker
    // restart.
    mosquitto_reconnect_delay_set(m_pClient, 1, 1, false);
    // The connection is made by the loop thread, so the callbacks are set before that thread
    // starts.
    mosquitto_connect_async(m_pClient, "127.0.0.1", port, 10);
    mosquitto_loop_start(m_pClient);
}

CCollector::~CCollector() {
    // The order matters: without force, loop_stop waits for the thread, which ends only after a
    // disconnect, and the client may be destroyed only once no callback can run.
    mosquitto_disconnect(m_pClient);
    mosquitto_loop_stop(m_pClient, false);
    mosquitto_destroy(m_pClient);
}

bool CCollector::WaitConnected(std::chrono::milliseconds limit) {
    // The subscription goes out in the connect callback; a short pause lets it land.
    const bool ok = WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_bConnected;
        },
        limit);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ok;
}

std::vector<SReceived> CCollector::Messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

bool CCollector::WaitFor(const std::function<bool(const std::vector<SReceived>&)>& done,
                         std::chrono::milliseconds limit) {
    // Each poll tests a fresh copy with the mutex released, so the predicate may be slow without
    // blocking the network thread.
    return WaitUntil([&] { return done(Messages()); }, limit);
}
