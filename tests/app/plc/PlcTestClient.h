#pragma once
// The PLC of a test: a libmodbus client on the test's thread. Its waits deliver the thread's
// events between two polls, so the station's side (on the same thread) keeps running.
#include "MessagePump.h"
#include "PlcRegisters.h"

#include <modbus/modbus.h>

#include <chrono>
#include <cstdint>
#include <thread>

class CPlcTestClient {
public:
    ~CPlcTestClient() { Close(); }

    bool Connect(int port) {
        Close();
        m_ctx = modbus_new_tcp("127.0.0.1", port);
        modbus_set_response_timeout(m_ctx, 1, 0);
        return modbus_connect(m_ctx) == 0;
    }
    void Close() {
        if (!m_ctx)
            return;
        modbus_close(m_ctx);
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
    // The whole input register block in one request; false when the station did not answer.
    bool Read() {
        return modbus_read_input_registers(m_ctx, 0, plc::kInputRegisters, m_regs) ==
               plc::kInputRegisters;
    }
    bool Coil(int coil, bool on) { return modbus_write_bit(m_ctx, coil, on ? 1 : 0) == 1; }
    // The coil's rising edge, then back to 0 (a PLC's pulse).
    bool Pulse(int coil) { return Coil(coil, true) && Coil(coil, false); }
    bool Register(int address, int value) {
        return modbus_write_register(m_ctx, address, value) == 1;
    }
    // Polls (delivering events) until `done` holds for the block read; false after 5 s.
    template <typename F> bool WaitFor(F done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (Read() && done(*this))
                return true;
            if (m_bPump)
                WaitWithPump(2);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool Status(int bit) const { return (m_regs[plc::kRegStatus] >> bit) & 1u; }
    std::uint16_t Reg(int address) const { return m_regs[address]; }
    std::uint32_t Count(int address) const {
        return (std::uint32_t(m_regs[address]) << 16) | m_regs[address + 1];
    }
    modbus_t* Context() { return m_ctx; }
    // A client on a thread of its own sleeps between polls instead.
    bool m_bPump = true;

private:
    modbus_t* m_ctx = nullptr;
    std::uint16_t m_regs[plc::kInputRegisters] = {};
};
