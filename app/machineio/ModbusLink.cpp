/*
 * Keeps one Modbus TCP connection alive on its own thread and carries output words to the coils
 * and input edges back. Callers only change members under m_mutex; Run copies them, does the
 * network calls unlocked and then waits in WaitForWork. A word counts as delivered when
 * m_nWrittenSerial has caught up with m_nWordSerial, so the serials, not the words, decide what is
 * still to be written. Any failed request drops the context, and the next pass connects anew.
 */
#include "ModbusLink.h"

#include "Diagnostics.h"

#include <QDateTime>

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A request the module does not answer in this time counts as a lost link.
constexpr int kResponseTimeoutMs = 500;
// Without watched inputs the coils are read back this often, so a loss is seen between parts.
constexpr int kIdleCheckMs = 200;

struct SModbusFree {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusPtr = std::unique_ptr<modbus_t, SModbusFree>;

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CModbusLink::CModbusLink(SModbusEndpoint endpoint, SModbusSettings settings, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_settings(settings) {
    // Started in the body, when all members that Run uses have been initialised.
    m_thread = std::thread([this] { Run(); });
}

CModbusLink::~CModbusLink() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    // Cuts a poll or retry wait short. The join must come after the lock is released, because
    // WaitForWork needs the mutex to see m_bStop.
    m_wake.notify_all();
    m_thread.join();
}

void CModbusLink::SetOutputWord(std::uint32_t word) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nWord = word;
        // Counts even when the word is unchanged. Only the latest word is kept, so of two set
        // during one network call just the second is written.
        ++m_nWordSerial;
        if (!m_bConnected)
            ++m_nWordsWhileDown;
    }
    m_wake.notify_all();
}

bool CModbusLink::WaitWritten(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Both serials are read afresh at each wake-up, so a word set by another thread during the
    // wait has to be written too before this returns true.
    return m_written.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_nWrittenSerial == m_nWordSerial; });
}

void CModbusLink::WatchInput(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is woken: the thread sees the new input on its next pass, after the wait it is in.
    m_watched.insert(n);
}

bool CModbusLink::WaitForWork(int waitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
        // A new word ends the wait only while connected. Otherwise a word set during a loss would
        // make every retry wait return at once and the loop would spin.
        return m_bStop || (m_bConnected && m_nWrittenSerial != m_nWordSerial);
    });
    return !m_bStop;
}

void CModbusLink::SetConnected(bool connected, const char* reason) {
    // Runs on the link's thread and must be called without m_mutex held, as it takes the lock
    // itself below.
    m_bConnected = connected;
    if (connected) {
        int missed = 0;
        std::uint32_t word = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Read and zeroed in one locked step, so each undelivered word is counted in one
            // message only.
            missed = std::exchange(m_nWordsWhileDown, 0);
            word = m_nWord;
        }
        if (missed > 0)
            Report("Modbus link to %s connected; %d output word(s) set while it was down did "
                   "not reach it, the latest (0x%04X) is on the module now\n",
                   m_endpoint.Text().c_str(), missed, static_cast<unsigned>(word));
        else
            Report("Modbus link to %s connected\n", m_endpoint.Text().c_str());
    } else
        Report("Modbus link to %s lost (%s); retrying every %d ms\n", m_endpoint.Text().c_str(),
               reason, m_settings.nRetryMs);
    emit LinkChanged(connected, QDateTime::currentMSecsSinceEpoch());
}

void CModbusLink::Run() {
    ModbusPtr ctx;
    bool saidDown = false;
    std::vector<std::uint8_t> inputs;
    std::vector<std::uint8_t> previous;
    int firstInput = 0;
    auto lastCheck = std::chrono::steady_clock::now();
    // The link is down: said once per change (and once when it never came up).
    auto down = [&](const std::string& reason) {
        ctx.reset();
        if (m_bConnected || !saidDown)
            SetConnected(false, reason.c_str());
        saidDown = true;
    };
    // The error text is built before down() closes the context, since closing may change errno.
    auto fail = [&](const char* what) { down(std::string(what) + ": " + modbus_strerror(errno)); };

    for (;;) {
        if (!ctx) {
            ModbusPtr fresh(modbus_new_tcp(m_endpoint.strHost.c_str(), m_endpoint.nPort));
            if (fresh) {
                modbus_set_slave(fresh.get(), m_endpoint.nUnit);
                // The library takes seconds and microseconds apart and wants the latter below one
                // million, so 500 ms goes in as 0 and 500000.
                modbus_set_response_timeout(fresh.get(), 0, kResponseTimeoutMs * 1000);
            }
            if (fresh && modbus_connect(fresh.get()) == 0) {
                ctx = std::move(fresh);
                previous.clear(); // an input already on at connection is no edge
                {
                    // The module may have restarted with its coils off: the word goes again.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Makes the serials differ, which forces the write below. Before any
                    // SetOutputWord the serial is 0 and the unsigned subtraction wraps, which
                    // still differs.
                    m_nWrittenSerial = m_nWordSerial - 1;
                }
                // Said connected once the module has answered that write.
            } else {
                fail("connecting");
                if (!WaitForWork(m_settings.nRetryMs))
                    return;
                continue;
            }
        }

        std::uint32_t word = 0;
        std::uint64_t serial = 0;
        std::set<int> watched;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            word = m_nWord;
            serial = m_nWordSerial;
            watched = m_watched;
        }
        // Read without the lock: only this thread ever writes m_nWrittenSerial.
        if (serial != m_nWrittenSerial) {
            std::uint8_t bits[16];
            // Bit i goes to coil nCoilStart + i: word 0x0005 with four coils gives 1, 0, 1, 0.
            // nCoilCount must not exceed the 16 elements of bits.
            for (int i = 0; i < m_settings.nCoilCount; ++i)
                bits[i] = (word >> i) & 1u;
            if (modbus_write_bits(ctx.get(), m_settings.nCoilStart, m_settings.nCoilCount, bits) !=
                m_settings.nCoilCount) {
                fail("writing the coils");
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stores the serial copied with the word, not the current one. A word set during
                // the write leaves the serials unequal, so WaitForWork returns at once and the
                // next pass writes it.
                m_nWrittenSerial = serial;
            }
            if (!m_bConnected)
                SetConnected(true, "");
            m_written.notify_all();
        }

        if (!watched.empty()) {
            // From input 0 when the watched ones are among the first 16, so Inputs() has them.
            firstInput = *watched.begin() < 16 ? 0 : *watched.begin();
            // One request spans the lowest to the highest watched input: 3 and 9 read 0 to 9
            // (count 10), 20 and 25 read 20 to 25 (count 6). Inputs beyond the library's limit
            // fail the count test below and report no edge.
            const int count = std::min(*watched.rbegin() - firstInput + 1, MODBUS_MAX_READ_BITS);
            inputs.assign(count, 0);
            if (modbus_read_input_bits(ctx.get(), firstInput, count, inputs.data()) != count) {
                fail("reading the inputs");
                continue;
            }
            const std::int64_t seenNs = SteadyNs();
            std::uint16_t low = 0;
            // When the range starts at 16 or above the loop does not run and Inputs() gives 0.
            for (int i = 0; i < count && firstInput + i < 16; ++i)
                low |= inputs[i] ? 1u << (firstInput + i) : 0u;
            m_nInputs = low;
            // Sizes differ on the first read after a connection and when a new watch widens the
            // range. That read only becomes the baseline, because offsets into the old one might
            // not match.
            if (previous.size() == inputs.size())
                for (int n : watched)
                    if (n - firstInput < count && inputs[n - firstInput] &&
                        !previous[n - firstInput])
                        emit InputRose(n, seenNs);
            previous = inputs;
        } else if (std::chrono::steady_clock::now() - lastCheck >
                   std::chrono::milliseconds(kIdleCheckMs)) {
            // The bits read back are not compared with the word; the request serves only to show
            // that the module still answers.
            lastCheck = std::chrono::steady_clock::now();
            std::uint8_t bits[16];
            if (modbus_read_bits(ctx.get(), m_settings.nCoilStart, m_settings.nCoilCount, bits) !=
                m_settings.nCoilCount) {
                fail("reading the coils back");
                continue;
            }
        }
        if (!WaitForWork(watched.empty() ? kIdleCheckMs : m_settings.nPollMs))
            return;
    }
}
