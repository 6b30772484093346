// torvane-plc-sim: a PLC for tests and demos, built on libmodbus's client side. It triggers the
// station through its PLC server ([Modbus] Listen), waits for each verdict by the handshake
// (ready, trigger coil, result valid with a new sequence number), and counts OK and NG.
//
//   torvane-plc-sim --station HOST:PORT [--parts N] [--every MS] [--poll MS] [--product N]
//                   [--quiet]
//
// --parts: how many parts (0, the default: until ended); --every: the time from one trigger
// to the next (default 1000 ms; a part not judged by then is waited for); --poll: how often
// the result block is read while waiting (default 1 ms, as a fast PLC scan); --product: select
// this product number first. Standard output: one line a part ("part 12 OK 0x0015 23.4 ms"),
// and at the end (or on SIGINT / SIGTERM) "parts N OK n NG n; trigger -> result valid:
// median X ms, p99 Y ms".
#include "PlcRegisters.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
std::atomic<bool> g_bEnd{false};
int g_nPollMs = 1;

void OnSignal(int) {
    g_bEnd = true;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct SResult {
    std::uint16_t registers[plc::kInputRegisters] = {};
    std::uint16_t Sequence() const { return registers[plc::kRegSequence]; }
    bool Bit(int bit) const { return (registers[plc::kRegStatus] >> bit) & 1u; }
};

// One read of the whole block; false when the link failed.
bool ReadBlock(modbus_t* ctx, SResult& result) {
    return modbus_read_input_registers(ctx, 0, plc::kInputRegisters, result.registers) ==
           plc::kInputRegisters;
}

// Polls every --poll milliseconds until `done` holds; false on a failed read, the end or
// `timeoutMs`.
template <typename F> bool PollUntil(modbus_t* ctx, SResult& result, int timeoutMs, F done) {
    const auto giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!g_bEnd && Clock::now() < giveUp) {
        if (!ReadBlock(ctx, result))
            return false;
        if (done(result))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_nPollMs));
    }
    return false;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 1502, parts = 0, everyMs = 1000, product = 0;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--station") {
            const std::string station = value;
            host = station.substr(0, station.rfind(':'));
            port = std::atoi(station.substr(station.rfind(':') + 1).c_str());
            ++i;
        } else if (arg == "--parts")
            parts = std::atoi(value), ++i;
        else if (arg == "--every")
            everyMs = std::max(1, std::atoi(value)), ++i;
        else if (arg == "--poll")
            g_nPollMs = std::max(1, std::atoi(value)), ++i;
        else if (arg == "--product")
            product = std::atoi(value), ++i;
        else if (arg == "--quiet")
            quiet = true;
        else {
            std::fprintf(stderr, "usage: torvane-plc-sim --station HOST:PORT [--parts N] "
                                 "[--every MS] [--poll MS] [--product N] [--quiet]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    modbus_t* ctx = nullptr;
    int judged = 0, ok = 0, ng = 0, lost = 0;
    std::vector<double> latencies;
    auto nextTrigger = Clock::now();
    bool saidWaiting = false;
    while (!g_bEnd && (parts == 0 || judged + lost < parts)) {
        if (!ctx) {
            ctx = modbus_new_tcp(host.c_str(), port);
            modbus_set_response_timeout(ctx, 0, 500'000);
            if (modbus_connect(ctx) != 0) {
                if (!saidWaiting)
                    std::printf("waiting for the station at %s:%d (%s)\n", host.c_str(), port,
                                modbus_strerror(errno));
                saidWaiting = true;
                modbus_free(ctx);
                ctx = nullptr;
                std::this_thread::sleep_for(std::chrono::seconds(1));
                continue;
            }
            std::printf("connected to the station at %s:%d\n", host.c_str(), port);
            saidWaiting = false;
            if (product > 0 && modbus_write_register(ctx, plc::kHoldProductSelect, product) == 1)
                std::printf("product %d selected\n", product);
        }
        SResult result;
        auto fail = [&] {
            std::printf("link lost (%s); reconnecting\n", modbus_strerror(errno));
            modbus_close(ctx);
            modbus_free(ctx);
            ctx = nullptr;
        };
        // Ready: inspecting, no part being judged, no product change waiting.
        if (!PollUntil(ctx, result, 10'000,
                       [](const SResult& r) { return r.Bit(plc::kInputReady); })) {
            if (!g_bEnd && ReadBlock(ctx, result))
                std::printf("station not ready (status 0x%04X, error %u)\n",
                            result.registers[plc::kRegStatus], result.registers[plc::kRegError]);
            else if (!g_bEnd)
                fail();
            continue;
        }
        std::this_thread::sleep_until(nextTrigger);
        nextTrigger = Clock::now() + std::chrono::milliseconds(everyMs);
        const std::uint16_t before = result.Sequence();
        if (modbus_write_bit(ctx, plc::kCoilTrigger, 1) != 1) {
            fail();
            continue;
        }
        const auto triggered = Clock::now();
        const bool answered = PollUntil(ctx, result, 5000, [before](const SResult& r) {
            return r.Bit(plc::kInputResultValid) && r.Sequence() != before &&
                   r.registers[plc::kRegSequenceEnd] == r.Sequence();
        });
        const double ms = Ms(Clock::now() - triggered);
        if (modbus_write_bit(ctx, plc::kCoilTrigger, 0) != 1 || !answered) {
            ++lost;
            if (!g_bEnd)
                std::printf("no verdict for a trigger (status 0x%04X, error %u)\n",
                            result.registers[plc::kRegStatus], result.registers[plc::kRegError]);
            if (!answered && !g_bEnd)
                continue;
            fail();
            continue;
        }
        ++judged;
        latencies.push_back(ms);
        const bool partOk = result.Bit(plc::kInputPartOk);
        ++(partOk ? ok : ng);
        if (!quiet)
            std::printf("part %u %s 0x%04X %.1f ms\n", result.Sequence(), partOk ? "OK" : "NG",
                        result.registers[plc::kRegVerdictWord], ms);
    }
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
    }
    std::printf("parts %d OK %d NG %d lost %d; trigger -> result valid: median %.1f ms, p99 "
                "%.1f ms\n",
                judged, ok, ng, lost, Percentile(latencies, 0.5), Percentile(latencies, 0.99));
    return 0;
}
