/*
 * Checks CParallelPort against simulated ports: reading its settings, turning the status register
 * into pin flags, and driving the data lines. The fixture supplies a setup.ini in a temporary
 * application folder, and ReadSettings must run before those values count. A 16-bit access at
 * 0x378 covers two registers, data in the low byte and status at 0x379 in the high byte. The last
 * tests cover the file-backed port and the fallback for unusable devices.
 */
#include "ParallelPort.h"
#include "PortAccessOpen.h"
#include "SimPortAccess.h"
#include "TempFolder.h"

#include "AppUtil.h"

#include <gtest/gtest.h>

namespace {

// A temporary application folder whose "Data/setup.ini" holds the given text.
class ParallelPortSettings : public ::testing::Test {
protected:
    // The application folder is global state, so TearDown replaces the override before the next
    // test runs.
    void SetUp() override { CAppUtil::OverrideAppFolder(m_folder.Path()); }
    void TearDown() override { CAppUtil::OverrideAppFolder(""); }
    // Every file names a simulated port, so no test ever reaches the machine's /dev/port.
    void WriteSetup(const std::string& portKeys, const std::string& rest = std::string()) {
        // portKeys lands inside [PortAddress], while `rest` follows on a new line and must open
        // its own sections.
        WriteFileText(m_folder / "Data/setup.ini",
                      "[PortAddress]\nDevice=sim\n" + portKeys + "\n" + rest);
    }
    CTempFolder m_folder;
};

// The byte a file image of the I/O space holds at an address.
int ByteAt(const std::string& image, std::size_t address) {
    // The cast keeps a byte of 0xFF at 255 where char is signed; otherwise it would equal the -1
    // that means "beyond the end of the file".
    return address < image.size() ? static_cast<unsigned char>(image[address]) : -1;
}

} // namespace

TEST_F(ParallelPortSettings, AddressIsHexadecimalKeptInSixteenBits) {
    // A missing address falls back to 0x378 and unreadable text gives 0. 0x10278 loses the bit
    // above the sixteenth and becomes 0x0278.
    const struct {
        const char* line;
        std::uint16_t address;
    } cases[] = {
        {"", 0x378},       {"Address=378", 0x378},      {"Address=0x3BC", 0x3BC},
        {"Address=zz", 0}, {"Address=0x10278", 0x0278}, {"Address=0x0378", 0x378},
    };
    for (const auto& c : cases) {
        WriteSetup(c.line);
        // The device is passed in, so only the remaining keys of setup.ini matter here.
        CParallelPort port(std::make_unique<CSimPortAccess>());
        port.ReadSettings();
        EXPECT_EQ(port.BaseAddress(), c.address) << c.line;
    }
}

TEST_F(ParallelPortSettings, DefaultsWithoutTheSections) {
    WriteSetup("");
    CParallelPort port(std::make_unique<CSimPortAccess>());
    port.ReadSettings();
    EXPECT_EQ(port.OverTime(), 6000);
    EXPECT_TRUE(port.IsApplyOverTime());
    for (int n = 0; n < CParallelPort::kPinCount; ++n) {
        EXPECT_EQ(port.Pin(n).m_strName, "None") << n;
        EXPECT_FALSE(port.Pin(n).m_bActive) << n;
    }
}

TEST_F(ParallelPortSettings, TimeOutFlagAndPinNamesAreRead) {
    const struct {
        const char* applyOverTime;
        // The whole value has to match: a trailing space or extra letters turn the flag off.
        bool apply;
    } cases[] = {{"TRUE", true}, {"true ", false}, {"trueish", false}, {"false", false}};
    for (const auto& c : cases) {
        // "250ms" checks that the leading number is taken and the unit after it ignored.
        WriteSetup("", std::string("[Communication]\nOverTime=250ms\nIsApplyOverTime=") +
                           c.applyOverTime + "\n[InPortDef]\nInPin0=Start\nInPin17=Stop\n");
        CParallelPort port(std::make_unique<CSimPortAccess>());
        port.ReadSettings();
        EXPECT_EQ(port.IsApplyOverTime(), c.apply) << c.applyOverTime;
        EXPECT_EQ(port.OverTime(), 250);
        EXPECT_EQ(port.Pin(0).m_strName, "Start");
        // A pin left out of [InPortDef] keeps the name "None" although its neighbours are named.
        EXPECT_EQ(port.Pin(1).m_strName, "None");
        EXPECT_EQ(port.Pin(17).m_strName, "Stop");
    }
}

TEST(ParallelPort, PollSetsTheStatusPinsFromTheStatusRegister) {
    // Pins 10, 12, 13 and 15 are active when their bit is 0, pin 11 when bit 7 is 1.
    const struct {
        // Bit 6 belongs to pin 10, bit 5 to pin 12, bit 4 to pin 13 and bit 3 to pin 15. The rows
        // 0x40, 0x20, 0x10 and 0x08 set one of them at a time, so exactly one of these pins is
        // inactive in each.
        int status; // status register (0x379)
        bool p10, p11, p12, p13, p15;
    } cases[] = {
        {0x78, false, false, false, false, false}, // bits 3..6 set, 7 clear
        {0x00, true, false, true, true, true},
        {0x80, true, true, true, true, true},
        {0xF8, false, true, false, false, false},
        {0x40, false, false, true, true, true},
        {0x20, true, false, false, true, true},
        {0x10, true, false, true, false, true},
        {0x08, true, false, true, true, false},
        {0x07, true, false, true, true, true}, // bits 0..2 belong to no pin
    };
    for (const auto& c : cases) {
        // The port takes ownership; the raw pointer stays valid for as long as `port` lives.
        auto* sim = new CSimPortAccess;
        CParallelPort port{std::unique_ptr<CPortAccess>(sim)};
        // The shift puts the status into the high byte, which lands at 0x379: 0x78 is written as
        // 0x7800.
        sim->Write16(0x378, static_cast<std::uint16_t>(c.status << 8));
        port.PollInputs();
        EXPECT_EQ(port.Pin(10).m_bActive, c.p10) << std::hex << c.status;
        EXPECT_EQ(port.Pin(11).m_bActive, c.p11) << std::hex << c.status;
        EXPECT_EQ(port.Pin(12).m_bActive, c.p12) << std::hex << c.status;
        EXPECT_EQ(port.Pin(13).m_bActive, c.p13) << std::hex << c.status;
        EXPECT_EQ(port.Pin(15).m_bActive, c.p15) << std::hex << c.status;
        // Pins without a status bit must stay inactive whatever the register holds.
        for (int other : {0, 1, 9, 14, 16, 17})
            EXPECT_FALSE(port.Pin(other).m_bActive) << other;
    }
}

TEST_F(ParallelPortSettings, PollReadsAddress378WhateverTheBaseAddress) {
    WriteSetup("Address=0x3BC");
    auto* sim = new CSimPortAccess;
    CParallelPort port{std::unique_ptr<CPortAccess>(sim)};
    port.ReadSettings();
    sim->Write16(0x3BC, 0x8000); // would make pin 11 active
    sim->Write16(0x378, 0x7800); // all five inactive
    port.PollInputs();
    EXPECT_FALSE(port.Pin(11).m_bActive);
    // Status 0 makes pin 10 active, so the next poll has a set flag to replace.
    sim->Write16(0x378, 0x0000);
    port.PollInputs();
    EXPECT_TRUE(port.Pin(10).m_bActive);
    // Status 0x40 has only bit 6 set, so pin 10 turns inactive while pin 12, whose bit 5 is 0,
    // stays active.
    sim->Write16(0x378, 0x4000); // the next poll replaces the flag instead of keeping it
    port.PollInputs();
    EXPECT_FALSE(port.Pin(10).m_bActive);
    EXPECT_TRUE(port.Pin(12).m_bActive);
    port.ReadSettings(); // a settings read makes every pin inactive again
    EXPECT_FALSE(port.Pin(12).m_bActive);
    EXPECT_FALSE(port.Pin(10).m_bActive);
}

TEST(ParallelPort, WriteDataPutsAllOrNoDataLinesAtTheBaseAddress) {
    auto* sim = new CSimPortAccess;
    CParallelPort port{std::unique_ptr<CPortAccess>(sim)};
    std::uint16_t value = 0;
    // A pattern with bits set in both bytes shows that the write replaces the whole word, not only
    // the data byte.
    sim->Write16(0x378, 0x5A5A);
    port.WriteData(false);
    ASSERT_TRUE(sim->Read16(0x378, &value));
    EXPECT_EQ(value, 0x0000);
    port.WriteData(true);
    ASSERT_TRUE(sim->Read16(0x378, &value));
    // The eight data lines are the low byte; the high byte is written as 0. Without ReadSettings
    // the base address is 0x378.
    EXPECT_EQ(value, 0x00FF);
}

TEST_F(ParallelPortSettings, ExitWriteDrivesTheDataRegisterOfTheConfiguredPortHigh) {
    const std::string image = m_folder / "ports.bin";
    WriteFileText(m_folder / "Data/setup.ini",
                  "[PortAddress]\nAddress=0x3BC\nDevice=sim:ports.bin\n");
    {
        // Built without a device, the port opens the one named in setup.ini; "sim:ports.bin" lies
        // in the application folder. The inner scope matters, because the write under test happens
        // when the port is destroyed.
        CParallelPort port;
        port.ReadSettings();
        // Drives the lines low first, so the 0xFF found after the scope can only come from the
        // destructor.
        port.WriteData(false);
        EXPECT_EQ(ByteAt(ReadFileText(image), 0x3BC), 0x00);
    }
    const std::string after = ReadFileText(image);
    EXPECT_EQ(ByteAt(after, 0x3BC), 0xFF);
    // 0x3BD receives the high byte of the 16-bit write 0x00FF.
    EXPECT_EQ(ByteAt(after, 0x3BD), 0x00);
}

TEST_F(ParallelPortSettings, FileImageReadsWhatWasWrittenAndZeroBeyondItsEnd) {
    const std::string image = m_folder / "ports.bin";
    std::unique_ptr<CPortAccess> port = OpenPortAccess("sim:" + image);
    ASSERT_NE(port, nullptr);
    // Starts at 1, so the zero checked below must have been stored by the read.
    std::uint16_t value = 1;
    ASSERT_TRUE(port->Read16(0x378, &value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(port->Write16(0x378, 0x12FF));
    ASSERT_TRUE(port->Read16(0x378, &value));
    EXPECT_EQ(value, 0x12FF);
}

TEST_F(ParallelPortSettings, UnusableDevicesGiveASimulatedPort) {
    for (const std::string& device :
         {std::string("sim:"), std::string("lpt1"), m_folder / "no-folder/ports.bin"}) {
        std::unique_ptr<CPortAccess> port =
            OpenPortAccess(device[0] == '/' ? "sim:" + device : device);
        ASSERT_NE(port, nullptr) << device;
        std::uint16_t value = 1;
        // Writing and reading back proves that the fallback is a working port and not merely a
        // non-null pointer.
        ASSERT_TRUE(port->Write16(0x378, 0x00AA)) << device;
        ASSERT_TRUE(port->Read16(0x378, &value)) << device;
        EXPECT_EQ(value, 0x00AA) << device;
    }
}

TEST(ParallelPort, WithoutAccessPollAndWritesDoNothing) {
    // With a null access object the poll and the write must return without using it, and the pins
    // stay inactive.
    CParallelPort port{std::unique_ptr<CPortAccess>()};
    port.PollInputs();
    port.WriteData(false);
    EXPECT_FALSE(port.Pin(10).m_bActive);
    // Pin 18 lies past the last pin and yields an empty name rather than "None".
    EXPECT_EQ(port.Pin(18).m_strName, "");
}
