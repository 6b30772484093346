#include "PlcServer.h"

#include "Diagnostics.h"
#include "PlcRegisters.h"

#include <QDateTime>

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A client that would be one too many takes the place of one silent for this long.
constexpr int kEvictSilentMs = 1000;
// A reply the client does not take within this time closes it (a full send buffer).
constexpr int kSendTimeoutMs = 200;
// A frame whose header promised more than came: libmodbus waits this long for the rest.
constexpr int kLibraryByteTimeoutMs = 10;

// The MBAP header: transaction id, protocol id, length, unit id.
constexpr int kMbapLength = 7;

// How much of a client's next frame has come, looked at without taking it.
enum class EFrame { kComplete, kPartial, kClosed, kBad };

EFrame PeekFrame(int fd) {
    std::uint8_t buffer[MODBUS_TCP_MAX_ADU_LENGTH];
    const ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return EFrame::kClosed;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? EFrame::kPartial
                                                                         : EFrame::kClosed;
    if (n < kMbapLength)
        return EFrame::kPartial;
    // The MBAP header: transaction, protocol (0), length of unit id and PDU.
    const int length = (buffer[4] << 8) | buffer[5];
    if (buffer[2] != 0 || buffer[3] != 0 || length < 2 || 6 + length > MODBUS_TCP_MAX_ADU_LENGTH)
        return EFrame::kBad;
    return n >= 6 + length ? EFrame::kComplete : EFrame::kPartial;
}

struct SModbusFree {
    void operator()(modbus_t* ctx) const { modbus_free(ctx); }
};
struct SMappingFree {
    void operator()(modbus_mapping_t* map) const { modbus_mapping_free(map); }
};

qint64 SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::string PeerAddress(int fd) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    char text[INET_ADDRSTRLEN] = "?";
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        peer.sin_family == AF_INET)
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
    return text;
}

in_addr_t AddressOf(const std::string& text) {
    in_addr address{};
    inet_pton(AF_INET, text.c_str(), &address);
    return address.s_addr;
}

} // namespace

struct CPlcServer::SClient {
    int nFd = -1;
    std::string strAddress;
    Clock::time_point lastHeard;
    Clock::time_point partSince{}; // part of a frame has come since then; epoch: none
};

CPlcServer::CPlcServer(SPlcSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {}

CPlcServer::~CPlcServer() {
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        const std::uint64_t one = 1;
        (void)!write(m_nWake, &one, sizeof(one));
        m_thread.join();
    }
    if (m_nListen >= 0)
        close(m_nListen);
    if (m_nWake >= 0)
        close(m_nWake);
}

bool CPlcServer::Allowed(const std::string& address) const {
    if (m_settings.allowFrom.empty())
        return true;
    const in_addr_t peer = AddressOf(address);
    return std::any_of(m_settings.allowFrom.begin(), m_settings.allowFrom.end(),
                       [peer](const std::string& allowed) { return AddressOf(allowed) == peer; });
}

bool CPlcServer::Start(std::string* problem) {
    auto fail = [&](const std::string& what) {
        if (problem)
            *problem = what + ": " + modbus_strerror(errno);
        return false;
    };
    if (m_thread.joinable())
        return true;
    std::unique_ptr<modbus_t, SModbusFree> ctx(
        modbus_new_tcp(m_settings.strHost.c_str(), m_settings.nPort));
    if (!ctx)
        return fail("cannot make a Modbus context");
    m_nListen = modbus_tcp_listen(ctx.get(), 16);
    if (m_nListen < 0)
        return fail("cannot listen on " + m_settings.strHost + ":" +
                    std::to_string(m_settings.nPort));
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(m_nListen, reinterpret_cast<sockaddr*>(&bound), &length);
    m_nPort = ntohs(bound.sin_port);
    m_nWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nWake < 0)
        return fail("cannot make the wake-up descriptor");
    // A frame goes to libmodbus only once its header's length has come (PeekFrame), so its
    // wait for the rest matters only for a frame whose function wants more than the header
    // said; a slow client never holds the others.
    modbus_set_byte_timeout(ctx.get(), 0, kLibraryByteTimeoutMs * 1000);
    m_thread = std::thread([this, raw = ctx.release()] {
        std::unique_ptr<modbus_t, SModbusFree> owned(raw);
        pthread_setname_np(pthread_self(), "plc-server");
        Run(owned.get());
    });
    return true;
}

void CPlcServer::SetSnapshot(const SPlcSnapshot& snapshot) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = snapshot;
    }
    const std::uint64_t one = 1;
    (void)!write(m_nWake, &one, sizeof(one));
}

void CPlcServer::Run(modbus_t* ctx) {
    std::unique_ptr<modbus_mapping_t, SMappingFree> map(
        modbus_mapping_new_start_address(0, plc::kCoils, 0, plc::kDiscreteInputs, 0,
                                         plc::kHoldingRegisters, 0, plc::kInputRegisters));
    if (!map) {
        Report("PLC link: no register tables (%s); the server does not answer\n",
               modbus_strerror(errno));
        return;
    }
    SPlcSnapshot snapshot;
    std::uint32_t triggers = 0; // trigger edges seen
    std::uint8_t coils[plc::kCoils] = {};
    std::vector<SClient> clients;
    std::set<in_addr_t> refusedSaid; // a refused address is said once
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];

    auto layOut = [&] {
        plc::LayOut(snapshot, triggers != snapshot.nPlcTriggersAnswered, map->tab_input_bits,
                    map->tab_input_registers);
    };
    layOut();
    // Said on a change of the link (the first client came, the last went) and once per
    // address for a client closed for its frames; a crowd of bad clients does not fill the log.
    std::set<in_addr_t> badSaid;
    auto drop = [&](std::size_t i, const char* reason, bool bad = false) {
        const SClient gone = clients[i];
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        m_nClients = static_cast<int>(clients.size()); // counted before the client sees the close
        m_nBadClients += bad ? 1 : 0;
        close(gone.nFd);
        if (bad && badSaid.insert(AddressOf(gone.strAddress)).second)
            Report("PLC link: %s closed (%s); said once per address\n", gone.strAddress.c_str(),
                   reason);
        if (clients.empty())
            Report("PLC link: lost (%s went: %s)\n", gone.strAddress.c_str(), reason);
        emit ClientsChanged(static_cast<int>(clients.size()),
                            QString::fromStdString(gone.strAddress), false,
                            QDateTime::currentMSecsSinceEpoch());
    };
    auto refuse = [&](int fd, const std::string& address, const char* reason) {
        ++m_nRefused; // counted before the client can see the close
        close(fd);
        if (refusedSaid.insert(AddressOf(address)).second)
            Report("PLC link: %s refused (%s); said once per address\n", address.c_str(), reason);
    };
    auto accept = [&] {
        const int fd = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const std::string address = PeerAddress(fd);
        if (fd >= FD_SETSIZE) // libmodbus waits on a client with select()
            return refuse(fd, address, "no descriptor left that libmodbus can wait on");
        if (!Allowed(address))
            return refuse(fd, address, "not in [Modbus] AllowFrom");
        if (static_cast<int>(clients.size()) >= m_settings.nMaxClients) {
            auto silent = std::min_element(
                clients.begin(), clients.end(),
                [](const SClient& a, const SClient& b) { return a.lastHeard < b.lastHeard; });
            if (Clock::now() - silent->lastHeard < std::chrono::milliseconds(kEvictSilentMs))
                return refuse(fd, address, "too many clients");
            drop(static_cast<std::size_t>(silent - clients.begin()),
                 "silent, its place taken by a new client");
        }
        const timeval sendTimeout{0, kSendTimeoutMs * 1000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        clients.push_back({fd, address, Clock::now()});
        m_nClients = static_cast<int>(clients.size());
        if (clients.size() == 1)
            Report("PLC link: connected (%s)\n", address.c_str());
        emit ClientsChanged(static_cast<int>(clients.size()), QString::fromStdString(address), true,
                            QDateTime::currentMSecsSinceEpoch());
    };
    // What a request wrote: coil edges and the product select register.
    auto written = [&](const std::uint8_t* request) {
        const int header = modbus_get_header_length(ctx);
        const int function = request[header];
        const int address = (request[header + 1] << 8) | request[header + 2];
        if (function == MODBUS_FC_WRITE_SINGLE_COIL || function == MODBUS_FC_WRITE_MULTIPLE_COILS) {
            bool rose[plc::kCoils] = {};
            for (int i = 0; i < plc::kCoils; ++i) {
                rose[i] = map->tab_bits[i] && !coils[i];
                coils[i] = map->tab_bits[i];
            }
            if (rose[plc::kCoilTrigger]) {
                ++triggers;
                layOut(); // busy at once, before the station has answered
                emit TriggerRequested(SteadyNs());
            }
            if (rose[plc::kCoilResetStats])
                emit ResetStatisticsRequested();
            if (rose[plc::kCoilLockTargets])
                emit TargetsRequested(true);
            if (rose[plc::kCoilClearTargets])
                emit TargetsRequested(false);
            return;
        }
        int first = address, count = 0;
        if (function == MODBUS_FC_WRITE_SINGLE_REGISTER)
            count = 1;
        else if (function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS)
            count = (request[header + 3] << 8) | request[header + 4];
        else if (function == MODBUS_FC_WRITE_AND_READ_REGISTERS) {
            first = (request[header + 5] << 8) | request[header + 6];
            count = (request[header + 7] << 8) | request[header + 8];
        }
        const int number = map->tab_registers[plc::kHoldProductSelect];
        if (count > 0 && first <= plc::kHoldProductSelect &&
            first + count > plc::kHoldProductSelect && number != 0)
            emit ProductRequested(number);
    };

    // A client with part of a frame is not polled for input (its data would wake the poll at
    // once, again and again) but looked at every kPartialCheckMs.
    constexpr int kPartialCheckMs = 5;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{m_nWake, POLLIN, 0}, {m_nListen, POLLIN, 0}});
        bool partial = false;
        for (const SClient& client : clients) {
            const bool waiting = client.partSince != Clock::time_point{};
            partial = partial || waiting;
            fds.push_back({client.nFd, static_cast<short>(waiting ? 0 : POLLIN), 0});
        }
        if (poll(fds.data(), fds.size(), partial ? kPartialCheckMs : 1000) < 0 && errno != EINTR) {
            Report("PLC link: waiting failed (%s); the server stops\n", std::strerror(errno));
            break;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!read(m_nWake, &count, sizeof(count));
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                break;
            snapshot = m_pending;
            layOut();
        }
        // Clients first (by descriptor: a drop below shifts the list), then a newcomer.
        for (std::size_t f = 2; f < fds.size(); ++f) {
            const auto at = std::find_if(clients.begin(), clients.end(),
                                         [&](const SClient& c) { return c.nFd == fds[f].fd; });
            if (at == clients.end() || (!fds[f].revents && at->partSince == Clock::time_point{}))
                continue;
            const std::size_t i = static_cast<std::size_t>(at - clients.begin());
            const EFrame frame = PeekFrame(at->nFd);
            if (frame == EFrame::kClosed) {
                drop(i, "closed");
                continue;
            }
            if (frame == EFrame::kBad) {
                drop(i, "not a Modbus TCP frame", true);
                continue;
            }
            if (frame == EFrame::kPartial) {
                if (at->partSince == Clock::time_point{})
                    at->partSince = Clock::now();
                else if (Clock::now() - at->partSince > std::chrono::milliseconds(kByteTimeoutMs))
                    drop(i, "a frame not finished in time", true);
                continue;
            }
            at->partSince = {};
            modbus_set_socket(ctx, at->nFd);
            const int length = modbus_receive(ctx, query);
            if (length > 0) {
                clients[i].lastHeard = Clock::now();
                if (modbus_reply(ctx, query, length, map.get()) < 0) {
                    drop(i, "the reply could not be sent");
                    continue;
                }
                written(query);
            } else if (length < 0) {
                const bool closed = errno == ECONNRESET || errno == 0;
                drop(i, closed ? "closed" : modbus_strerror(errno), !closed);
            }
        }
        if (fds[1].revents & POLLIN)
            accept();
        const auto now = Clock::now();
        for (std::size_t i = clients.size(); i-- > 0;)
            if (now - clients[i].lastHeard > std::chrono::milliseconds(kIdleCloseMs))
                drop(i, "silent too long");
    }
    for (const SClient& client : clients)
        close(client.nFd);
    m_nClients = 0;
}
