// The PLC server under bad clients: malformed and random frames, a client that connects and
// sends nothing, 50 clients at once. The PLC that behaves keeps getting its verdicts, nothing
// crashes, and the GUI thread's longest gap while it goes on is measured and said.
#include "PlcStationFixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

int Connected(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        close(fd);
        return -1;
    }
    const timeval wait{0, 200'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    return fd;
}

void SendAll(int fd, const std::string& bytes) {
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::string Frame(std::initializer_list<int> bytes) {
    std::string frame;
    for (int b : bytes)
        frame += static_cast<char>(b);
    return frame;
}

// Frames that are not what the protocol wants, each on a connection of its own.
const std::vector<std::string>& BadFrames() {
    static const std::vector<std::string> frames = {
        Frame({0x00, 0x01, 0x00, 0x00, 0x00, 0x00}),                         // header, length 0
        Frame({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x2B}),             // cut short
        Frame({0x00, 0x01, 0x12, 0x34, 0x00, 0x06, 0x01, 0x03, 0, 0, 0, 5}), // protocol 0x1234
        Frame({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x63, 0, 0, 0, 1}), // no such function
        Frame({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0xFF, 0xFF, 0x00, 0x7D}), // far off
        Frame(
            {0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x10, 0, 0, 0, 0x7B, 0xF6}), // body missing
        Frame({0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x01, 0x0F, 0, 0, 0xFF, 0xFF, 0x02, 1,
               1}), // too many coils
        std::string(300, '\xFF'),
    };
    return frames;
}

} // namespace

TEST(PlcAbuse, BadClientsNeitherStopTheVerdictsNorTheGuiThread) {
    SPlcSettings settings;
    settings.nMaxClients = 16; // the bad frames get in; the crowd of 50 meets the limit
    CPlcStationFixture station(settings);
    const int port = station.Port();
    CPlcTestClient plc;
    ASSERT_TRUE(plc.Connect(port));
    ASSERT_TRUE(plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }));

    // The GUI thread's longest gap between two ticks of a 1 ms timer.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestMs = std::max(longestMs, now - last);
        last = now;
    });
    tick.start(1);

    const int silent = Connected(port); // connects and never sends
    std::atomic<bool> done{false};
    std::thread abuse([&] {
        std::mt19937 random(35);
        for (int round = 0; round < 2; ++round) {
            for (const std::string& frame : BadFrames()) {
                const int fd = Connected(port);
                SendAll(fd, frame);
                char answer[300];
                (void)!recv(fd, answer, sizeof(answer), 0);
                close(fd);
            }
            for (int n = 0; n < 10; ++n) { // random bytes, random lengths
                std::string noise(1 + random() % 400, '\0');
                for (char& c : noise)
                    c = static_cast<char>(random());
                const int fd = Connected(port);
                SendAll(fd, noise);
                close(fd);
            }
            std::vector<int> crowd; // 50 at once, each asking for the block
            for (int n = 0; n < 50; ++n)
                crowd.push_back(Connected(port));
            for (int fd : crowd)
                SendAll(fd, Frame({0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0, 0, 0, 51}));
            for (int fd : crowd)
                close(fd);
        }
        done = true;
    });

    // Meanwhile the PLC, on a thread of its own, judges parts as always and polls on till the
    // bad clients are done; the GUI thread only delivers events.
    plc.m_bPump = false;
    std::atomic<int> verdicts{0};
    std::atomic<bool> plcDone{false}, plcServed{true};
    std::thread machine([&] {
        while (!done || verdicts < 20) {
            if (!plc.WaitFor([](const CPlcTestClient& c) { return c.Status(plc::kInputReady); }))
                break;
            const std::uint16_t before = plc.Reg(plc::kRegSequence);
            if (!plc.Pulse(plc::kCoilTrigger) || !plc.WaitFor([before](const CPlcTestClient& c) {
                    return c.Status(plc::kInputResultValid) && c.Reg(plc::kRegSequence) != before;
                }))
                break;
            ++verdicts;
        }
        plcServed = plc.Read();
        plcDone = true;
    });
    while (!plcDone)
        WaitWithPump(1);
    machine.join();
    abuse.join();
    close(silent);
    EXPECT_TRUE(plcServed);
    EXPECT_GE(verdicts, 20);
    ASSERT_TRUE(plc.Read()); // still served after it all
    EXPECT_EQ(plc.Count(plc::kRegParts), static_cast<std::uint32_t>(verdicts));
    EXPECT_GT(station.m_pPlc->Server().Refused(), 0u); // the crowd met the limit
    // Every bad frame closed its client (random bytes may happen to be a frame).
    EXPECT_GE(station.m_pPlc->Server().BadClients(), 2u * (BadFrames().size() - 2));
    std::printf("GUI thread's longest gap while bad clients came: %lld ms; %d verdicts; %llu "
                "connections refused, %llu closed for their frames\n",
                static_cast<long long>(longestMs), verdicts.load(),
                static_cast<unsigned long long>(station.m_pPlc->Server().Refused()),
                static_cast<unsigned long long>(station.m_pPlc->Server().BadClients()));
    ::testing::Test::RecordProperty("gui_longest_gap_ms", static_cast<int>(longestMs));
}
