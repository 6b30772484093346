/*
 * Checks that COutputCard keeps one word for all sixteen output lines and hands the whole word to
 * its device on each switch. Most tests use a recording device that logs calls as text and returns
 * preset statuses. The later ones use the simulated card, whose file shows the last word, and the
 * device setting that picks the backend.
 */
#include "OutputCard.h"
#include "OutputCardOpen.h"
#include "RecordingCard.h"
#include "SimOutputCard.h"
#include "TempFolder.h"

#include "AppUtil.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// The card owns the device and `device` only observes it, to preset statuses and read the calls.
// It must be declared first, because members are initialised in declaration order and `card` takes
// its value.
struct Card {
    CRecordingCard* device = new CRecordingCard;
    COutputCard card{std::unique_ptr<COutputCardDevice>(device)};
};

} // namespace

TEST(OutputCard, SwitchingOutputThreeThenFiveWritesTheWholeWordEachTime) {
    Card c;
    EXPECT_TRUE(c.card.SetOutputBit(3, true));
    EXPECT_TRUE(c.card.SetOutputBit(5, true));
    // 1 << 3 is 8, and adding 1 << 5 gives 40; clearing bit 3 afterwards leaves 32.
    EXPECT_EQ(c.device->m_calls, (Calls{"write 8", "write 40"})); // 0x0008, 0x0028
    EXPECT_TRUE(c.card.SetOutputBit(3, false));
    EXPECT_EQ(c.device->m_calls.back(), "write 32");
}

TEST(OutputCard, WordKeepsItsValueWhenTheWriteFails) {
    Card c;
    c.device->m_nWriteStatus = kCardFailure;
    EXPECT_FALSE(c.card.SetOutputBit(2, true));
    EXPECT_EQ(c.card.LastStatus(), kCardFailure);
    c.device->m_nWriteStatus = kCardSuccess;
    EXPECT_TRUE(c.card.SetOutputBit(0, true));
    // Bit 2 stayed in the word although its write failed, so switching bit 0 sends 4 | 1 = 5.
    EXPECT_EQ(c.device->m_calls.back(), "write 5");
    EXPECT_EQ(c.card.LastStatus(), kCardSuccess);
}

TEST(OutputCard, BitsOutsideTheSixteenLinesChangeNothing) {
    Card c;
    // The values sit just outside both ends of 0 to 15, and at 31 and 32, the edges of a 32-bit
    // shift.
    for (int bit : {-1, 16, 31, 32})
        EXPECT_FALSE(c.card.SetOutputBit(bit, true)) << bit;
    EXPECT_TRUE(c.device->m_calls.empty());
    EXPECT_EQ(c.card.OutputWord(), 0u);
}

TEST(OutputCard, ResetWritesZeroBeforeClosingAndClosesOnlyAfterASuccessfulWrite) {
    const struct {
        std::int32_t writeStatus;
        std::int32_t closeStatus;
        bool result;
        Calls calls;
    } cases[] = {
        {kCardSuccess, kCardSuccess, true, {"write 0", "close"}},
        {kCardSuccess, kCardFailure, false, {"write 0", "close"}},
        {kCardFailure, kCardSuccess, false, {"write 0"}},
    };
    for (const auto& k : cases) {
        Card c;
        // Gives the word a set bit, so that the zero checked below must come from the reset. The
        // clear() then drops this write from the log.
        c.card.SetOutputBit(7, true);
        c.device->m_calls.clear();
        c.device->m_nWriteStatus = k.writeStatus;
        c.device->m_nCloseStatus = k.closeStatus;
        EXPECT_EQ(c.card.ResetAndClose(), k.result) << k.writeStatus << " " << k.closeStatus;
        EXPECT_EQ(c.device->m_calls, k.calls) << k.writeStatus << " " << k.closeStatus;
        // The word is zero in all three cases, even when the card refused the write.
        EXPECT_EQ(c.card.OutputWord(), 0u);
    }
}

TEST(OutputCard, InputStatesFollowTheLastReadOfTheCard) {
    Card c;
    // Before the first refresh each input reads as off.
    for (int n = 0; n < 16; ++n)
        EXPECT_FALSE(c.card.GetInputState(n)) << n;
    c.device->m_inputs = 0x8005; // lines 0, 2 and 15
    EXPECT_TRUE(c.card.RefreshInputs());
    const struct {
        int n;
        bool on;
    } cases[] = {{0, true},  {1, false},  {2, true},  {14, false},
                 {15, true}, {-1, false}, {16, false}};
    for (const auto& k : cases)
        EXPECT_EQ(c.card.GetInputState(k.n), k.on) << k.n;
    c.device->m_inputs.reset(); // unreadable: the flags stay
    EXPECT_FALSE(c.card.RefreshInputs());
    EXPECT_TRUE(c.card.GetInputState(15));
}

TEST(OutputCard, SimulatedCardShowsEachWordInItsFile) {
    CTempFolder folder;
    const std::string file = folder / "outputs.txt";
    COutputCard card(OpenOutputCardDevice("sim:" + file));
    card.SetOutputBit(3, true);
    EXPECT_EQ(ReadFileText(file), "0x0008\n");
    card.SetOutputBit(5, true);
    EXPECT_EQ(ReadFileText(file), "0x0028\n");
    EXPECT_TRUE(card.ResetAndClose());
    EXPECT_EQ(ReadFileText(file), "0x0000\n");
    EXPECT_FALSE(card.SetOutputBit(1, true)); // closed
    EXPECT_EQ(ReadFileText(file), "0x0000\n");
}

TEST(OutputCard, SimulatedCardWhoseFileCannotBeWrittenFailsAndStaysOpen) {
    CTempFolder folder;
    CSimOutputCard* sim = new CSimOutputCard(folder / "missing-folder/outputs.txt");
    COutputCard card{std::unique_ptr<COutputCardDevice>(sim)};
    EXPECT_FALSE(card.SetOutputBit(4, true));
    // The simulated card follows the same rule as the recording one: bit 4 stays in the word, 1 <<
    // 4 = 0x10, after a failed write.
    EXPECT_EQ(card.OutputWord(), 0x10u);
    EXPECT_FALSE(card.ResetAndClose());
    EXPECT_EQ(sim->Close(), kCardSuccess); // the failed reset did not close it
}

TEST(OutputCard, DeviceSettingChoosesTheBackend) {
    CTempFolder folder;
    // Relative names such as "sim:out.txt" are resolved against the application folder, so the
    // override keeps the files inside the temporary one.
    CAppUtil::OverrideAppFolder(folder.Path());
    const struct {
        const char* device;
        bool writes;
        const char* file; // relative to the application folder, "" for none
    } cases[] = {
        {"", true, ""},      {"sim", true, ""},   {"sim:out.txt", true, "out.txt"},
        {"card", false, ""}, {"sim:", false, ""}, {"pci", false, ""},
    };
    for (const auto& k : cases) {
        COutputCard card(OpenOutputCardDevice(k.device));
        // Opening an unknown or incomplete device name still yields a usable COutputCard; the
        // refusal shows only when a write returns false.
        EXPECT_EQ(card.SetOutputBit(1, true), k.writes) << k.device;
        if (*k.file) {
            EXPECT_EQ(ReadFileText(folder / k.file), "0x0002\n") << k.device;
        }
    }
    WriteFileText(folder / "Data/setup.ini", "[OutputCard]\nDevice=card\n");
    // A COutputCard built without a device takes its backend from Device in setup.ini. Each
    // temporary reads the file again, so the rewritten setting below takes effect.
    EXPECT_FALSE(COutputCard().SetOutputBit(0, true));
    WriteFileText(folder / "Data/setup.ini", "[OutputCard]\nDevice=sim:word.txt\n");
    EXPECT_TRUE(COutputCard().SetOutputBit(0, true));
    // The temporary card is already destroyed here, and the file still holds its word: destruction
    // does not write zero.
    EXPECT_EQ(ReadFileText(folder / "word.txt"), "0x0001\n");
    CAppUtil::OverrideAppFolder("");
}
