/*
 * Tests how a CGrablet drives its cards, against a simulated kit that writes each call into a log.
 * A test installs a kit, calls InitCard, empties the log and then compares the exact order of
 * calls that SnapEx, ShotOne or the destructor leaves there. Frames arrive through OnFrame while
 * capture runs, so tests that need them wait on an atomic counter instead of counting on timing.
 * The last tests leave the recording kit aside and check how the environment selects a kit; they
 * change variables of the whole process and unset them again.
 */
#include "GrabletFixture.h"

#include <cstdlib>
#include <functional>

namespace {

using Log = std::vector<std::string>;
const std::string kMemoryMessage = "MSG error|not enough memory, Please alloc memory anew!";

class GrabletCard : public GrabletFixture {};

struct SizeCase {
    int width, height, expectedWidth, expectedHeight;
};

TEST_F(GrabletCard, InitCardRoundsTheSizeDownToWholeWordsAndLinePairs) {
    // Width goes down to a multiple of 4 and height to a multiple of 2: 643 x 483 becomes 640 x
    // 482, and 7 x 3 becomes 4 x 2.
    for (const SizeCase& c : {SizeCase{642, 481, 640, 480}, SizeCase{643, 483, 640, 482},
                              SizeCase{640, 480, 640, 480}, SizeCase{7, 3, 4, 2}}) {
        CRecordingKit& kit = UseKit(1, 1024);
        CCountingGrablet grablet;
        ASSERT_EQ(grablet.InitCard(c.width, c.height, 1, 0, 0, 0), 1);
        const CardRecord& card = grablet.m_pCards[0];
        EXPECT_EQ(card.nWidth, c.expectedWidth) << c.width;
        EXPECT_EQ(card.nHeight, c.expectedHeight) << c.height;
        EXPECT_EQ(card.pInfo, &card.bmpInfo);
        EXPECT_EQ(card.bmpInfo.bmiHeader.biWidth, c.expectedWidth);
        EXPECT_EQ(card.bmpInfo.bmiHeader.biHeight, c.expectedHeight);
        EXPECT_EQ(card.bmpInfo.bmiHeader.biBitCount, 24);
        const std::string window =
            "Window 1 " + std::to_string(c.expectedWidth) + "x" + std::to_string(c.expectedHeight);
        // The kit must be told the rounded size, not the one asked for, or its frames would not
        // match the bitmap header.
        EXPECT_EQ(kit.TakeLog(), Log{window});
    }
}

TEST_F(GrabletCard, SetWindowStoresNothingWhenGivenMoreWindowsThanCards) {
    UseKit(2, 1024);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
    // Made-up addresses: they are only stored and compared, so nothing in this test may use them
    // as widgets.
    QWidget* windows[3] = {reinterpret_cast<QWidget*>(0x1000), reinterpret_cast<QWidget*>(0x2000),
                           reinterpret_cast<QWidget*>(0x3000)};
    // Three windows for two cards are refused as a whole; not even the first two are stored. The
    // same object then takes a call with two.
    grablet.SetWindow(windows, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grablet.m_hWnd[i].load(), nullptr) << i;
    grablet.SetWindow(windows, 2);
    EXPECT_EQ(grablet.m_hWnd[0].load(), windows[0]);
    EXPECT_EQ(grablet.m_hWnd[1].load(), windows[1]);
    EXPECT_EQ(grablet.m_hWnd[2].load(), nullptr);
}

TEST_F(GrabletCard, TooLittleCardMemoryStopsCaptureAfterTheFirstCard) {
    // 600 pages hold the two frames of one 640 x 480 card (450 pages) but not of two.
    CRecordingKit& kit = UseKit(2, 600);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(640, 480, 2, 0, 0, 0), 1);
    // Throws away the window entry that InitCard logged, so the next log holds the capture calls
    // alone.
    kit.TakeLog();
    grablet.SnapEx(1);
    // One frame is 640 * 480 * 3 = 921600 bytes, or 225 pages of 4096. Card 1 ends at page 450 and
    // starts; card 2 would end at page 900, past the 600 there are. Capture does not go on with
    // card 1 alone: it is closed again.
    EXPECT_EQ(kit.TakeLog(), (Log{"Open 1", "Start 1 @0", kMemoryMessage, "Close 1"}));
}

TEST_F(GrabletCard, TooLittleCardMemoryForOneFramePerCardPreventsTheShot) {
    // 400 pages are less than one 640 x 480 frame of each of two cards (450 pages).
    CRecordingKit& kit = UseKit(2, 400);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(640, 480, 2, 0, 0, 0), 1);
    kit.TakeLog();
    grablet.ShotOne();
    // The cards are stopped and closed before the memory is checked, so a refused shot also ends a
    // running capture.
    EXPECT_EQ(kit.TakeLog(), (Log{"Stop 1", "Close 1", "Stop 2", "Close 2", kMemoryMessage}));
    EXPECT_EQ(grablet.m_nFrames, 0);
}

// The shots lie where continuous capture puts each card's first frame (card 2 after card 1's
// two frames), so memory for one frame per card is not enough for two cards: the second
// shot would fall outside it and OnFrame would report card 2's previous picture as new.
TEST_F(GrabletCard, ShotOneChecksTheLayoutItUsesAgainstTheCardMemory) {
    struct ShotCase {
        int pages; // 64 x 48 frames of 9216 bytes: 2.25 pages each
        Log log;
        int frames;
    };
    const ShotCase cases[] = {
        {5, {"Stop 1", "Close 1", "Stop 2", "Close 2", kMemoryMessage}, 0}, // 2 frames fit, 3 not
        {6, {"Stop 1", "Close 1", "Stop 2", "Close 2", kMemoryMessage}, 0},
        {7, {"Stop 1", "Close 1", "Stop 2", "Close 2", "Shot 1 @0", "Shot 2 @18432"}, 1},
    };
    for (const ShotCase& c : cases) {
        CRecordingKit& kit = UseKit(2, c.pages);
        CCountingGrablet grablet;
        ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
        kit.TakeLog();
        grablet.ShotOne();
        EXPECT_EQ(kit.TakeLog(), c.log) << c.pages << " pages";
        EXPECT_EQ(grablet.m_nFrames, c.frames) << c.pages << " pages";
    }
}

// A kit whose snapshots fail: OnFrame is not called for pictures that are not new.
class CNoShotKit : public CRecordingKit {
public:
    using CRecordingKit::CRecordingKit;
    int SnapShot(int, int, int, int, int) override { return -1; }
};

TEST_F(GrabletCard, ShotOneWhoseSnapshotFailsSaysSoAndCallsNoOnFrame) {
    // UseKit would install the plain recording kit, so this one is installed directly.
    InstallGrabKit(std::make_unique<CNoShotKit>(2, 1024));
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
    testing::internal::CaptureStderr();
    grablet.ShotOne();
    const std::string said = testing::internal::GetCapturedStderr();
    // A failed shot must not count as a frame, or OnFrame would work on an old picture. Both cards
    // are reported: the first failure does not end the round.
    EXPECT_EQ(grablet.m_nFrames, 0);
    EXPECT_NE(said.find("Grablet: card 1 took no picture"), std::string::npos) << said;
    EXPECT_NE(said.find("Grablet: card 2 took no picture"), std::string::npos) << said;
}

// A grablet whose OnFrame calls one of the capture operations on its first frames.
class CSelfStoppingGrablet : public CGrablet {
public:
    explicit CSelfStoppingGrablet(std::function<void(CGrablet&)> action)
        : m_action(std::move(action)) {}
    // Stops capture while this class is still whole. In the base destructor it would be too late:
    // m_action would be gone and OnFrame would no longer be this override.
    ~CSelfStoppingGrablet() override { SnapEx(0); }
    void OnFrame() override {
        // The counter goes up before the action runs, and only the frames that find 0 to 3 call
        // it. It is atomic because the capture thread writes it while the test reads it.
        if (m_nFrames++ < 4)
            m_action(*this);
    }
    std::function<void(CGrablet&)> m_action;
    std::atomic<int> m_nFrames{0};
};

// From the frame callback the kit cannot stop the thread that asks, and two cards stopping
// each other wait on each other: such calls are refused and said, capture goes on, and the
// owner's thread stops it afterwards.
TEST_F(GrabletCard, CaptureCallsFromTheFrameCallbackAreRefusedAndCaptureGoesOn) {
    struct ActionCase {
        const char* name;
        std::function<void(CGrablet&)> action;
    };
    const ActionCase actions[] = {
        {"SnapEx(0)", [](CGrablet& g) { g.SnapEx(0); }},
        {"ShotOne", [](CGrablet& g) { g.ShotOne(); }},
        {"SnapExPause", [](CGrablet& g) { g.SnapExPause(1); }},
        {"SnapEx(1)", [](CGrablet& g) { g.SnapEx(1); }},
        {"InitCard", [](CGrablet& g) { g.InitCard(64, 48, 1, 0, 0, 0); }},
    };
    // One card covers a thread that would wait for itself, two cards the case where each would
    // wait for the other.
    for (int cards = 1; cards <= 2; ++cards) {
        for (const ActionCase& a : actions) {
            const std::string what =
                std::string(a.name) + ", " + std::to_string(cards) + " card(s)";
            UseKit(cards, 1024);
            testing::internal::CaptureStderr();
            {
                CSelfStoppingGrablet grablet(a.action);
                ASSERT_EQ(grablet.InitCard(64, 48, cards, 0, 0, 0), 1);
                grablet.SnapEx(1);
                // Eight frames are four more than those that call the action, which proves that
                // capture outlived the refused calls.
                EXPECT_TRUE(WaitFor([&] { return grablet.m_nFrames >= 8; })) << what;
                grablet.SnapEx(0);
                // Once SnapEx(0) has returned, no callback may still be running: the count has to
                // stay the same for 100 ms.
                const int stopped = grablet.m_nFrames;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                EXPECT_EQ(grablet.m_nFrames, stopped) << what;
            }
            const std::string said = testing::internal::GetCapturedStderr();
            const std::string refusal =
                std::string("Grablet: ") + a.name + " called from the frame callback is refused";
            EXPECT_NE(said.find(refusal), std::string::npos) << what << ": " << said;
        }
    }
}

TEST_F(GrabletCard, EnoughCardMemoryLaysTheCardsFramePairsOneAfterTheOther) {
    CRecordingKit& kit = UseKit(2, 1024);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(640, 480, 2, 0, 0, 0), 1);
    kit.TakeLog();
    grablet.SnapEx(1);
    // Each card takes two frames of 921600 bytes, so card 2 starts at 1843200. Both pairs need 900
    // of the 1024 pages.
    EXPECT_EQ(kit.TakeLog(), (Log{"Open 1", "Start 1 @0", "Open 2", "Start 2 @1843200"}));
    ASSERT_TRUE(WaitFor([&] { return grablet.m_nFrames >= 4; }));
}

TEST_F(GrabletCard, DestructorStopsCaptureBeforeClosingTheCards) {
    CRecordingKit& kit = UseKit(2, 1024);
    {
        CCountingGrablet grablet;
        ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
        grablet.SnapEx(1);
        ASSERT_TRUE(WaitFor([&] { return grablet.m_nFrames >= 4; }));
        // Empties the log while capture runs, so that what is read after the scope comes from the
        // destructors.
        kit.TakeLog();
    }
    // The derived destructor stops first; the base stops again, then closes the cards.
    const Log log = kit.TakeLog();
    // Only the last six entries count, since the derived destructor has already logged a stop of
    // its own. The cards may be ended only after both are stopped and closed.
    const Log tail(log.end() - 6, log.end());
    EXPECT_EQ(tail, (Log{"Stop 1", "Close 1", "Stop 2", "Close 2", "End 1", "End 2"}));
}

TEST_F(GrabletCard, NoCardShowsTheKitsErrorTextAndInitFails) {
    CRecordingKit& kit = UseKit(0, 1024);
    CCountingGrablet grablet;
    EXPECT_EQ(grablet.InitCard(640, 480, 1, 0, 0, 0), 0);
    EXPECT_EQ(kit.TakeLog(), Log{"MSG Error message|The simulated card kit has no cards "
                                 "(GRABLET_SIM_CARDS is 0)."});
    // A failed InitCard leaves no card records behind, so m_pCards has to be tested before use.
    EXPECT_EQ(grablet.m_pCards, nullptr);
}

// A null pointer for one of the three variables means unset, which is not the same case as a wrong
// value.
struct KitCase {
    const char* kit;
    const char* cards;
    const char* pages;
    int expectedCards; // 0: a no-card kit whose text contains `expectedText`
    int expectedPages;
    const char* expectedText;
};

void SetOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(GrabKitSelect, TheKitIsChosenOnlyByTheEnvironmentAndAFaultIsNamed) {
    const KitCase cases[] = {
        {nullptr, nullptr, nullptr, 0, 0, "No card kit: this machine has no frame-grabber"},
        {"card", "3", nullptr, 0, 0, "No card kit: this machine has no frame-grabber"},
        {"simulate", nullptr, nullptr, 0, 0, "GRABLET_KIT=\"simulate\" names no kit"},
        {"simulated", nullptr, nullptr, 2, 1024, ""},
        {"simulated", "3", "900", 3, 900, ""},
        {"simulated", "17", nullptr, 0, 0, "GRABLET_SIM_CARDS must be"},
        {"simulated", "2", "12x", 0, 0, "GRABLET_SIM_PAGES must be"},
        {"simulated", "2", "-1", 0, 0, "GRABLET_SIM_PAGES must be"},
    };
    for (const KitCase& c : cases) {
        SetOrUnset("GRABLET_KIT", c.kit);
        SetOrUnset("GRABLET_SIM_CARDS", c.cards);
        SetOrUnset("GRABLET_SIM_PAGES", c.pages);
        std::unique_ptr<CGrabKit> kit = CreateGrabKitFromEnvironment();
        // Starting at -1 shows that the kit writes both results, even when they are 0.
        int cards = -1;
        int pages = -1;
        kit->GetCardTotal(&cards);
        kit->GetStaticMem(&pages);
        EXPECT_EQ(cards, c.expectedCards) << (c.kit ? c.kit : "unset");
        EXPECT_EQ(pages, c.expectedPages) << (c.kit ? c.kit : "unset");
        if (c.expectedCards == 0) {
            EXPECT_NE(kit->GetErrorString(kGrabErrorNoCard).find(c.expectedText), std::string::npos)
                << kit->GetErrorString(kGrabErrorNoCard);
        }
    }
    // The environment outlives the test, so later tests in this process must not find the last
    // case's values.
    unsetenv("GRABLET_KIT");
    unsetenv("GRABLET_SIM_CARDS");
    unsetenv("GRABLET_SIM_PAGES");
}

TEST(GrabKitSelect, WithoutAChosenKitInitCardReportsNoCardKitOnStandardError) {
    // Must come before the first use of the kit, because the choice is made from the environment
    // at that moment.
    unsetenv("GRABLET_KIT");
    InstallGrabKit(nullptr); // made again from the environment on first use
    testing::internal::CaptureStderr();
    CCountingGrablet grablet;
    EXPECT_EQ(grablet.InitCard(640, 480, 1, 0, 0, 0), 0);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("grabber_card_test: Error message: No card kit"), std::string::npos)
        << output;
}

} // namespace
