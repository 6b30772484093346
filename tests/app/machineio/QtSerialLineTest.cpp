// The real backend on a pseudo-terminal: a tty that QSerialPort opens like a serial device,
// without hardware. A pty has no modem lines, so carrier detect is not asserted here.
#include "QtSerialLine.h"
#include "CoreApp.h"
#include "SerialPortOpen.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

class CPtyPair {
public:
    CPtyPair() {
        m_nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_nMaster >= 0 && grantpt(m_nMaster) == 0 && unlockpt(m_nMaster) == 0)
            m_strSlave = ptsname(m_nMaster);
    }
    ~CPtyPair() { CloseMaster(); }
    CPtyPair(const CPtyPair&) = delete;
    CPtyPair& operator=(const CPtyPair&) = delete;

    const std::string& SlavePath() const { return m_strSlave; }
    int Master() const { return m_nMaster; }
    void CloseMaster() {
        if (m_nMaster >= 0)
            close(m_nMaster);
        m_nMaster = -1;
    }

private:
    int m_nMaster = -1;
    std::string m_strSlave;
};

// Opens the slave side of the pair through the station's own open path.
std::unique_ptr<CSerialLine> OpenOn(const CPtyPair& pty, CSerialSettings settings) {
    settings.m_strDevice = pty.SlavePath();
    bool failed = true;
    std::unique_ptr<CSerialLine> line = OpenSerialPort(settings, &failed);
    EXPECT_FALSE(failed);
    return line;
}

class QtSerialLine : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_FALSE(m_pty.SlavePath().empty()) << "no pseudo-terminal available";
        m_pLine = OpenOn(m_pty, CSerialSettings());
        m_pQtLine = dynamic_cast<CQtSerialLine*>(m_pLine.get());
        ASSERT_NE(m_pQtLine, nullptr);
    }

    CPtyPair m_pty;
    std::unique_ptr<CSerialLine> m_pLine;
    CQtSerialLine* m_pQtLine = nullptr;
};

} // namespace

// The master side reports the terminal settings of its slave. A pty forces eight data bits and
// clears the parity enable whatever it is given, so those two are not observable here; the
// parity sense (odd or not) and the rest are.
TEST(QtSerialLineSettings, OpensRawWithTheFourLineParameters) {
    App();
    const struct {
        const char* parity;
        int bitRate;
        int dataBits;
        int stopBits;
        speed_t speed;
        bool odd;
    } cases[] = {
        {"None", 9600, 8, 1, B9600, false},
        {"Even", 19200, 7, 2, B19200, false},
        {"Odd", 38400, 5, 1, B38400, true},
        {"odd", 4800, 6, 2, B4800, false}, // no parity letter: no parity
    };
    for (const auto& c : cases) {
        CPtyPair pty;
        ASSERT_FALSE(pty.SlavePath().empty());
        CSerialSettings settings;
        settings.m_strParity = c.parity;
        settings.m_nBitRate = c.bitRate;
        settings.m_nDataBits = c.dataBits;
        settings.m_nStopBits = c.stopBits;
        std::unique_ptr<CSerialLine> line = OpenOn(pty, settings);
        ASSERT_NE(line, nullptr) << c.parity;
        EXPECT_TRUE(line->IsOpen());
        termios mode{};
        ASSERT_EQ(tcgetattr(pty.Master(), &mode), 0);
        EXPECT_EQ(cfgetispeed(&mode), c.speed) << c.parity;
        EXPECT_EQ((mode.c_cflag & PARODD) != 0, c.odd) << c.parity;
        EXPECT_EQ((mode.c_cflag & CSTOPB) != 0, c.stopBits == 2) << c.parity;
        EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u) << "raw bytes, no echo: " << c.parity;
        EXPECT_NE(mode.c_cflag & CLOCAL, 0u) << "a dropping carrier must not hang up the line";
    }
}

// Far more than a terminal's input buffer, so the bytes must be taken off the device while the
// test writes; every one of them is read and dropped, and the carrier reading does not change.
TEST_F(QtSerialLine, DropsAStreamLargerThanTheTerminalBuffer) {
    const long long total = 512 * 1024;
    const std::vector<char> chunk(4096, '\x5a');
    const bool carrierBefore = m_pLine->IsCarrierHigh();
    long long written = 0;
    ASSERT_TRUE(PumpUntil([&] {
        while (written < total) {
            const std::size_t size = std::min<long long>(chunk.size(), total - written);
            const ssize_t n = write(m_pty.Master(), chunk.data(), size);
            if (n <= 0)
                return false; // the device is full until the line reads
            written += n;
        }
        return true;
    })) << "stalled after "
        << written << " bytes";
    ASSERT_TRUE(PumpUntil([&] { return m_pQtLine->DroppedByteCount() >= total; }))
        << m_pQtLine->DroppedByteCount();
    EXPECT_EQ(m_pQtLine->DroppedByteCount(), total);
    EXPECT_TRUE(m_pLine->IsOpen());
    EXPECT_EQ(m_pLine->IsCarrierHigh(), carrierBefore);
}

TEST_F(QtSerialLine, DrainInputWithNothingReceivedIsHarmless) {
    m_pLine->DrainInput();
    WaitWithPump(20);
    m_pLine->DrainInput();
    EXPECT_TRUE(m_pLine->IsOpen());
    EXPECT_EQ(m_pQtLine->DroppedByteCount(), 0);
}

TEST_F(QtSerialLine, HangUpClosesTheLineWhichThenReadsLow) {
    m_pty.CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return !m_pLine->IsOpen(); }));
    EXPECT_FALSE(m_pLine->IsCarrierHigh());
    m_pLine->DrainInput();
}
