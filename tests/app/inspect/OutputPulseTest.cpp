/*
 * Checks which output lines a judged part raises and how COutputPulse holds, clears and queues
 * them on a COutputCard. The card writes to a CRecordingCard, so a test reads the whole course of
 * the outputs from `words`, one entry per write. Pulses end by time, so RunEventsFor has to run
 * the event loop before a test looks for the cleared lines.
 */
#include "OutputPulse.h"
#include "InspectTestApp.h"
#include "OutputCard.h"
#include "OutputCardDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records every word written.
class CRecordingCard : public COutputCardDevice {
public:
    // The list belongs to the test and is declared before the card, so it outlives the device that
    // writes to it.
    explicit CRecordingCard(std::vector<std::uint32_t>* words) : m_pWords(words) {}
    std::int32_t Write(std::uint32_t word) override {
        m_pWords->push_back(word);
        return kCardSuccess;
    }
    std::int32_t Close() override { return kCardSuccess; }
    std::optional<std::uint16_t> ReadInputs() override { return std::uint16_t(0); }

private:
    std::vector<std::uint32_t>* m_pWords;
};

SInspectedPart Part(bool ok1, bool ok2, bool ok3, bool inspect3 = true) {
    SInspectedPart part;
    part.bCameraOk[0] = ok1;
    part.bCameraOk[1] = ok2;
    part.bCameraOk[2] = ok3;
    part.bCameraInspected[0] = part.bCameraInspected[1] = true;
    part.bCameraInspected[2] = inspect3;
    // A camera that was not inspected cannot fail the part, whatever its own flag says.
    part.bPartOk = ok1 && ok2 && (ok3 || !inspect3);
    return part;
}

void RunEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace

TEST(OutputPulseTest, LinesOfAPartFollowItsCameras) {
    struct Case {
        SInspectedPart part;
        std::uint16_t lines;
    };
    // Each camera has two neighbouring bits, OK then NG, from bit 0 up, and bit 7 is raised when
    // the part fails. With camera 1 NG and the others OK, bits 1, 2, 4 and 7 give 1001'0110.
    const Case cases[] = {
        {Part(true, true, true), 0b0001'0101},         // 1#, 2#, 3# OK
        {Part(false, true, true), 0b1001'0110},        // 1# NG, 测量NG
        {Part(true, true, false), 0b1010'0101},        // 3# NG, 测量NG
        {Part(true, false, true, false), 0b1000'1001}, // camera 3 not inspected: no line
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartOutputLines(c.part), c.lines);
}

TEST(OutputPulseTest, PulseSetsItsLinesKeepsTheOthersAndClearsAfterItsTime) {
    App();
    std::vector<std::uint32_t> words;
    COutputCard card(std::make_unique<CRecordingCard>(&words));
    card.SetOutputBit(12, true); // an output the inspection does not own
    COutputPulse pulse(&card, 30);
    pulse.Pulse(Part(false, true, true));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words.back(), (1u << 12) | 0b1001'0110);
    RunEventsFor(80);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words.back(), 1u << 12);
}

// A machine counts parts by rising edges: parts judged while a pulse is held each get a pulse
// of their own, in order, with the lines low between them, and nothing is held at the end.
TEST(OutputPulseTest, PartsWhileAPulseIsHeldEachRiseAfterALowGap) {
    App();
    std::vector<std::uint32_t> words;
    COutputCard card(std::make_unique<CRecordingCard>(&words));
    COutputPulse pulse(&card, 200);
    // Four pulses of the full 200 ms would take 800 ms, yet all must be over within the 300 ms
    // below: a held pulse is cut short when other parts wait. The first and third part raise the
    // same lines, so only the low gap tells them apart.
    const SInspectedPart parts[] = {Part(true, true, true), Part(false, true, true),
                                    Part(true, true, true), Part(true, false, false)};
    for (const SInspectedPart& part : parts)
        pulse.Pulse(part);
    RunEventsFor(300);
    std::vector<std::uint32_t> raised;
    std::uint32_t last = 0;
    for (std::uint32_t word : words) {
        // A rise is a non-zero word straight after a zero one.
        if (word && !last)
            raised.push_back(word);
        EXPECT_TRUE(!word || !last) << "one part's lines replaced another's without a low gap";
        last = word;
    }
    ASSERT_EQ(raised.size(), std::size(parts));
    for (std::size_t i = 0; i < raised.size(); ++i)
        EXPECT_EQ(raised[i], PartOutputLines(parts[i])) << "part " << i;
    EXPECT_EQ(words.back(), 0u);
    EXPECT_EQ(pulse.DroppedCount(), 0);
}

TEST(OutputPulseTest, WhileThePortWindowIsOpenNothingIsWritten) {
    App();
    std::vector<std::uint32_t> words;
    COutputCard card(std::make_unique<CRecordingCard>(&words));
    // Long enough not to end by itself during the test, so the lines can only be cleared by the
    // suspension.
    COutputPulse pulse(&card, 1000);
    pulse.Pulse(Part(true, false, true));
    ASSERT_EQ(words.size(), 1u);
    pulse.SetSuspended(true); // the held lines go before the operator tests
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words.back(), 0u);
    card.SetOutputBit(3, true); // the operator's test
    const std::size_t before = words.size();
    pulse.Pulse(Part(false, false, false));
    RunEventsFor(20);
    EXPECT_EQ(words.size(), before);
    EXPECT_EQ(card.OutputWord(), 1u << 3);
    pulse.SetSuspended(false);
    // The part judged while suspended is dropped, not kept for later: its NG lines would otherwise
    // show up here. Bit 3, set by hand, stays on beside the new part's bits 0, 2 and 4.
    pulse.Pulse(Part(true, true, true));
    EXPECT_EQ(card.OutputWord(), (1u << 3) | 0b0001'0101);
}
