/*
 * Checks how camera frames reach the shared frame section, first through PublishFrame alone and
 * then through RunCaptureService with simulated cameras. The PublishFrame tests map the section
 * themselves and compare its bytes with a known image. The service tests hand in a callback that
 * decides whether the loop goes on, and use it to look at the section between cycles. Every test
 * creates its CServiceSection before it maps or publishes, because the mapping is state that the
 * whole process shares.
 */
#include "CaptureService.h"

#include "FrameCamera.h"
#include "ServiceSection.h"
#include "SimulatedFrames.h"
#include "SimulatedSource.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A stream whose text the test reads back.
class CCapturedStream {
public:
    CCapturedStream() : m_pFile(std::tmpfile()) {}
    ~CCapturedStream() { std::fclose(m_pFile); }
    std::FILE* File() const { return m_pFile; }
    // Flushes before it reads, because a stream opened for both needs a flush or a reposition
    // between output and input. It rewinds on each call, so the result is the whole text so far
    // and not just what was added.
    std::string Text() const {
        std::fflush(m_pFile);
        std::rewind(m_pFile);
        std::string text;
        char buffer[256];
        std::size_t n;
        // Appends by count, so the last short block leaves no stale bytes in the text; a count of
        // 0 ends the loop.
        while ((n = std::fread(buffer, 1, sizeof(buffer), m_pFile)) > 0) {
            text.append(buffer, n);
        }
        return text;
    }

private:
    // Owned by the object. Closing it in the destructor also removes the temporary file.
    std::FILE* m_pFile;
};

// What the service says on standard error at start: which device went into which slot.
const char* const kSlotLines = "Lensway: slot 0 <- simulated:0 (Simulated camera 1)\n"
                               "Lensway: slot 1 <- simulated:1 (Simulated camera 2)\n";

// The seed is fixed, so a test can render the expected frame again from the same options and
// compare it byte for byte.
SSimulatedOptions Options(int devices = 2, int width = 640, int height = 480) {
    SSimulatedOptions options;
    options.nSeed = 21;
    options.nDeviceCount = devices;
    options.nWidth = width;
    options.nHeight = height;
    return options;
}

TEST(PublishFrame, PixelAtXYIsFoundAt1920YPlus3XInBlueGreenRedOrder) {
    CServiceSection section;
    ASSERT_TRUE(MapFrameSection());
    const SSimulatedOptions options = Options();
    CSimulatedSource source(options);
    CFrameCamera camera(source);
    ASSERT_TRUE(camera.OpenCamera(0, 640, 480)) << camera.GetLastError();
    const cv::Mat& frame = camera.GrabFrame();
    // Finds out which frame the camera happened to deliver, so the same one can be rendered afresh
    // below without going through the camera.
    const int number = FindRenderedFrame(frame, 0, options);
    ASSERT_GE(number, 0);
    const cv::Mat known = CSimulatedScene(ESceneKind::kHeadTop, options.nSeed).Render(number);

    ASSERT_EQ(PublishFrame(0, frame), kFrameSlotBytes);
    const unsigned char* bytes = GetFrameSection();
    // Four corners, the centre and two points with unlike x and y, which would show swapped axes:
    // (17, 400) lies at 1920 * 400 + 51 = 768051, while (400, 17) lies at 33840.
    struct SPoint {
        int x, y;
    } points[] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {17, 400}, {600, 33}};
    for (const SPoint& p : points) {
        const cv::Vec3b pixel = known.at<cv::Vec3b>(p.y, p.x);
        // A row takes 640 * 3 = 1920 bytes. The last point, (639, 479), gives 919680 + 1917 =
        // 921597, so its red byte is 921599, the last one of the slot.
        const std::size_t at = 1920u * p.y + 3u * p.x;
        EXPECT_EQ(bytes[at + 0], pixel[0]) << "blue at " << p.x << "," << p.y;
        EXPECT_EQ(bytes[at + 1], pixel[1]) << "green at " << p.x << "," << p.y;
        EXPECT_EQ(bytes[at + 2], pixel[2]) << "red at " << p.x << "," << p.y;
    }
    // The red banner lies at the top left: top rows first, blue byte first.
    const std::size_t banner =
        FramePixelOffset(0, CSimulatedScene::kBannerLeft + 2, CSimulatedScene::kBannerTop + 2);
    // The sample lies two pixels in from the banner's corner. With red and blue swapped it would
    // read 200, 0, 0.
    EXPECT_EQ(bytes[banner + kFrameBlue], 0);
    EXPECT_EQ(bytes[banner + kFrameGreen], 0);
    EXPECT_EQ(bytes[banner + kFrameRed], 200);
    EXPECT_EQ(std::memcmp(bytes, known.data, kFrameSlotBytes), 0);
    // The same frame in slot 1 must start right where slot 0 ends.
    EXPECT_EQ(PublishFrame(1, frame), kFrameSlotBytes);
    EXPECT_EQ(std::memcmp(bytes + kFrameSlotBytes, known.data, kFrameSlotBytes), 0);
}

TEST(PublishFrame, CopiesAtMostOneSlotOfAFrameOfAnotherSize) {
    CServiceSection section;
    ASSERT_TRUE(MapFrameSection());
    // The frame is copied as it lies, not scaled: 320 * 240 * 3 = 230400 bytes fill part of the
    // slot, while 800 * 600 * 3 = 1440000 are cut at the slot's end.
    struct SCase {
        int width, height;
        std::size_t copied;
    } cases[] = {{320, 240, 230400}, {800, 600, kFrameSlotBytes}, {640, 480, kFrameSlotBytes}};
    for (const SCase& c : cases) {
        const cv::Mat frame =
            CSimulatedScene(ESceneKind::kThreadSide, 2, cv::Size(c.width, c.height)).Render(5);
        // A known filler makes a write beyond the copied bytes visible.
        std::memset(GetFrameSection(), 0xEE, kFrameSectionBytes);
        EXPECT_EQ(PublishFrame(0, frame), c.copied);
        const unsigned char* bytes = GetFrameSection();
        EXPECT_EQ(std::memcmp(bytes, frame.data, c.copied), 0) << c.width;
        // For the two larger cases these bytes begin at slot 1, so this also proves that a large
        // frame in slot 0 does not spill into its neighbour.
        const std::vector<unsigned char> untouched(kFrameSectionBytes - c.copied, 0xEE);
        EXPECT_EQ(std::memcmp(bytes + c.copied, untouched.data(), untouched.size()), 0) << c.width;
    }
}

TEST(PublishFrame, PacksTheRowsOfAnImageThatIsAWindowOfAnother) {
    CServiceSection section;
    ASSERT_TRUE(MapFrameSection());
    const cv::Mat large = CSimulatedScene(ESceneKind::kHeadTop, 2, cv::Size(800, 600)).Render(1);
    // A window keeps the row step of its parent, 800 * 3 = 2400 bytes, though its own rows have
    // only 1920. Copying it as one block would take in 480 foreign bytes per row.
    const cv::Mat window = large(cv::Rect(100, 50, 640, 480));
    ASSERT_FALSE(window.isContinuous());
    EXPECT_EQ(PublishFrame(1, window), kFrameSlotBytes);
    // Wraps the slot's memory without copying it, so the norm compares the published bytes
    // themselves; 0 means that no channel of any pixel differs.
    const cv::Mat slot(480, 640, CV_8UC3, GetFrameSlot(1));
    EXPECT_EQ(cv::norm(slot, window, cv::NORM_INF), 0);
}

TEST(PublishFrame, SkipsTheCopyWithoutAMappingOrAUsableFrame) {
    CServiceSection section;
    const cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(1, 2, 3));
    // Has to come before MapFrameSection, since this is the one call that tests the unmapped
    // state.
    EXPECT_EQ(PublishFrame(0, frame), 0u); // not mapped
    ASSERT_TRUE(MapFrameSection());
    EXPECT_EQ(PublishFrame(0, cv::Mat()), 0u);
    EXPECT_EQ(PublishFrame(0, cv::Mat(480, 640, CV_8UC1, cv::Scalar(9))), 0u);
    EXPECT_EQ(PublishFrame(2, frame), 0u);
    EXPECT_EQ(PublishFrame(-1, frame(cv::Rect(0, 0, 10, 10))), 0u);
}

TEST(CaptureService, EndsWithMinusOneAndSaysWhyWithoutTwoCameras) {
    // No device, one device, and two devices of which the first fails to open because its frame
    // rate is 0. The last case leaves standard output empty, as the count itself is right.
    struct SCase {
        SSimulatedOptions options;
        const char* out;
        const char* errEnd;
    } cases[] = {
        {Options(0), "仅搜索到0图像卡(需要2个同时安装)!", ""},
        {Options(1), "仅搜索到1图像卡(需要2个同时安装)!", "Can not open camera#1.\n"},
        {[] {
             SSimulatedOptions broken = Options(2);
             broken.nFramesPerSecond = 0;
             return broken;
         }(),
         "", "Can not open camera#0.\n"},
    };
    for (const SCase& c : cases) {
        CServiceSection section;
        CSimulatedSource source(c.options);
        CCapturedStream out, err;
        bool looped = false;
        // The callback only records that it was called: the service has to give up before its
        // first cycle.
        const int result = RunCaptureService(source, out.File(), err.File(), [&] {
            looped = true;
            return false;
        });
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(looped);
        EXPECT_EQ(out.Text(), c.out);
        const std::string errText = err.Text();
        const std::string errEnd = c.errEnd;
        // Guards the subtraction below, which would wrap around if the text were shorter than the
        // expected ending.
        ASSERT_GE(errText.size(), errEnd.size());
        EXPECT_EQ(errText.substr(errText.size() - errEnd.size()), errEnd) << errText;
        // An empty ending matches any text, so a case that expects silence needs this check of its
        // own.
        if (errEnd.empty()) {
            EXPECT_EQ(errText, "");
        }
    }
}

TEST(CaptureService, PublishesChangingFramesIntoBothSlots) {
    CServiceSection section;
    const SSimulatedOptions options = Options();
    CSimulatedSource source(options);
    CCapturedStream out, err;
    std::vector<std::vector<unsigned char>> seen;
    const int result = RunCaptureService(source, out.File(), err.File(), [&] {
        if (GetFrameSection() != nullptr) {
            // Copies the whole section in each cycle, because the service overwrites it in the
            // next. The fourth copy makes the callback return false and ends the loop.
            seen.emplace_back(GetFrameSection(), GetFrameSection() + kFrameSectionBytes);
        }
        return seen.size() < 4;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), kSlotLines);
    ASSERT_EQ(seen.size(), 4u);
    const std::vector<unsigned char> zero(kFrameSlotBytes, 0);
    EXPECT_EQ(std::memcmp(seen[0].data(), zero.data(), kFrameSectionBytes / 2), 0); // blanked
    // Starts with copies 1 and 2. Copy 0 is the blank section, and differing from it would show
    // only that a first frame arrived, not that frames change.
    for (std::size_t cycle = 2; cycle < seen.size(); ++cycle) {
        for (int slot = 0; slot < 2; ++slot) {
            const unsigned char* now = seen[cycle].data() + kFrameSlotBytes * slot;
            const unsigned char* before = seen[cycle - 1].data() + kFrameSlotBytes * slot;
            EXPECT_NE(std::memcmp(now, before, kFrameSlotBytes), 0) << "slot " << slot;
            // Each slot holds a whole frame of its own device.
            const cv::Mat image(480, 640, CV_8UC3, const_cast<unsigned char*>(now));
            EXPECT_GE(FindRenderedFrame(image, slot, options), 0) << "slot " << slot;
        }
    }
}

TEST(CaptureService, FailedMappingIsReportedAndGrabbingGoesOnWithoutCopies) {
    CServiceSection section;
    // Puts a directory at the section's path, so that mapping fails; the last two checks confirm
    // that the service left it in place and empty.
    ASSERT_TRUE(section.Block());
    CSimulatedSource source(Options());
    CCapturedStream out, err;
    int cycles = 0;
    const int result = RunCaptureService(source, out.File(), err.File(), [&] {
        EXPECT_EQ(GetFrameSection(), nullptr);
        // True for cycles 1 to 3 and false on the fourth, hence the count of 4 below.
        return ++cycles <= 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(cycles, 4);
    EXPECT_EQ(out.Text(), "缓冲初始化错!");
    EXPECT_EQ(err.Text(), kSlotLines);
    EXPECT_TRUE(std::filesystem::is_directory(section.ShmPath()));
    EXPECT_TRUE(std::filesystem::is_empty(section.ShmPath()));
}

} // namespace
