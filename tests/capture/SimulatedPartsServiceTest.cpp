// Simulated parts through the capture service: every published frame is whole and shows the
// part its status names, and the truth file describes that part.
#include "CaptureService.h"
#include "CaptureStatus.h"
#include "FrameCamera.h"
#include "FrameSection.h"
#include "RunningService.h"
#include "ServiceSection.h"
#include "SimulatedSource.h"
#include "SimulatedTruthLog.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

constexpr std::int64_t kFramesPerPart = 6; // 0.2 s at 30 frames per second

// Half the parts carry a defect and a new part comes every 0.2 s, so a run of about a second
// passes through several parts. The seed is fixed, which lets a test draw the same parts again and
// compare. Each call returns a fresh copy that a test may change.
SSimulatedOptions Options(const std::string& truthFile) {
    SSimulatedOptions options;
    options.nSeed = 6;
    options.parts.dDefectRate = 0.5;
    options.parts.dSpread = 1;
    options.dPartSeconds = 0.2;
    options.strTruthFile = truthFile;
    return options;
}

// Splits at newlines and drops them. A final newline adds no empty entry, so "a\nb\n" gives two
// lines and the count equals the number of records.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SimulatedPartsService, FramesShowThePartTheirStatusNamesAndTheTruthFileDescribesIt) {
    CServiceSection section;
    CTempFolder folder;
    const SSimulatedOptions options = Options(folder / "truth.jsonl");
    // The frame ranges below are computed from the constant, so the test stops here if the options
    // give another part length.
    ASSERT_EQ(FramesPerPart(options), kFramesPerPart);
    CSimulatedSource source(options);
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(service.WaitBothLive(15000)) << service.Err();

    // Frames copied from the slots with their part numbers, over a few parts.
    struct SSeen {
        int slot;
        std::int64_t part;
        cv::Mat pixels;
    };
    std::vector<SSeen> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < until) {
        for (int slot = 0; slot < 2; ++slot) {
            // A new matrix for each copy: cv::Mat shares its pixels when copied, so one reused
            // buffer would leave every entry in `seen` showing the last frame.
            cv::Mat pixels(kFrameHeight, kFrameWidth, CV_8UC3);
            std::int64_t part = -1;
            // A result of 1 is treated as no usable copy, and the slot is tried again on the next
            // pass. A finished copy returns an even count, as the test of the status further down
            // shows.
            if (CopySlotConsistent(*service.Status(), slot, GetFrameSlot(slot), pixels.data,
                                   kFrameSlotBytes, 8, &part) != 1) {
                seen.push_back({slot, part, pixels});
            }
        }
        // Longer than one frame at 30 per second (33 ms), so a pass normally finds a newer frame.
        // The 1200 ms of the loop span about six parts.
        std::this_thread::sleep_for(std::chrono::milliseconds(45));
    }
    service.Stop();

    // Each frame equals one rendering of the part its status names: never half of another.
    std::set<std::int64_t> parts;
    // A slot that is looked up for the first time reads as 0, below every valid part number, so
    // its first frame passes the order check.
    std::map<int, std::int64_t> last;
    // Built here from the same seed, size and part options as the service's cameras, so that equal
    // frame numbers give equal pixels.
    CSimulatedScene scenes[2] = {{CSimulatedSource::GetSceneKind(0), options.nSeed,
                                  cv::Size(640, 480), options.parts, kFramesPerPart},
                                 {CSimulatedSource::GetSceneKind(1), options.nSeed,
                                  cv::Size(640, 480), options.parts, kFramesPerPart}};
    for (const SSeen& s : seen) {
        ASSERT_GE(s.part, 1) << "slot " << s.slot;
        EXPECT_GE(s.part, last[s.slot]) << "parts come in order";
        last[s.slot] = s.part;
        parts.insert(s.part);
        CSimulatedScene& scene = scenes[s.slot];
        bool found = false;
        // The status names the part but not the frame, so each frame of that part is tried: part 3
        // covers frames 12 to 17. A largest difference of 0 means that every channel of every
        // pixel agrees.
        for (std::int64_t frame = (s.part - 1) * kFramesPerPart;
             frame < s.part * kFramesPerPart && !found; ++frame) {
            found = cv::norm(scene.Render(frame), s.pixels, cv::NORM_INF) == 0;
        }
        EXPECT_TRUE(found) << "slot " << s.slot << " part " << s.part;
    }
    EXPECT_GE(parts.size(), 3u);

    // One line per part, in order from the first, each the truth of that part.
    const std::vector<std::string> lines = Lines(ReadFileText(folder / "truth.jsonl"));
    // The file may hold more parts than were seen, since the cameras also run between two copies,
    // but not fewer than the highest number seen.
    ASSERT_GE(lines.size(), static_cast<std::size_t>(*parts.rbegin()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t number = static_cast<std::int64_t>(i) + 1;
        // Line index 2 is part 3, whose first frame is 2 * 6 = 12.
        EXPECT_EQ(lines[i], FormatTruthJson(DrawPartTruth(options.nSeed, number, options.parts),
                                            (number - 1) * kFramesPerPart));
    }
}

TEST(SimulatedPartsService, PartNumberRidesThroughConversionAndScaling) {
    SSimulatedOptions options = Options("");
    options.nWidth = 320; // scaled up to the slot's 640 x 480 on the way
    options.nHeight = 240;
    CSimulatedSource source(options);
    for (int index = 0; index < 2; ++index) {
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(index, 640, 480)) << camera.GetLastError();
        camera.GrabFrame();
        // A range and not a fixed number, because the grabbed frame depends on timing: parts 1 to
        // 3 cover the first 18 frames, or 0.6 s.
        EXPECT_GE(camera.GetPartNumber(), 1) << index;
        EXPECT_LE(camera.GetPartNumber(), 3) << index;
        camera.CloseCamera();
        // Closing resets the number to 0, which stands for no part, so a closed camera does not
        // keep naming its last one.
        EXPECT_EQ(camera.GetPartNumber(), 0);
    }
}

TEST(SimulatedPartsService, RealCamerasAndOlderSectionsReadAsNoPart) {
    SCaptureStatus status{};
    // Starts at a value that is no valid answer, so the 0 expected below must have been stored by
    // the copy.
    std::int64_t part = -1;
    unsigned char pixel = 7, copy = 0;
    EXPECT_EQ(CopySlotConsistent(status, 0, &pixel, &copy, 1, 8, &part), 0u);
    EXPECT_EQ(part, 0); // zero-filled, as an older service leaves the field
    // The part number is set between begin and end, so it belongs to the same write as the pixels.
    // One such pair makes the copy return 2, where the untouched slot returned 0.
    BeginSlotWrite(status, 1);
    SetSlotPartNumber(status, 1, 42);
    EndSlotWrite(status, 1);
    EXPECT_EQ(CopySlotConsistent(status, 1, &pixel, &copy, 1, 8, &part), 2u);
    EXPECT_EQ(part, 42);
    SetSlotPartNumber(status, 2, 5); // a bad slot is ignored
}

TEST(SimulatedTruthLog, WritesEachPartOnceAndSaysOnceWhenItCannot) {
    CTempFolder folder;
    const SPartTruth first = DrawPartTruth(3, 1, SPartOptions());
    const SPartTruth second = DrawPartTruth(3, 2, SPartOptions());
    {
        CSimulatedTruthLog log(folder / "truth.jsonl", nullptr);
        log.Record(first, 0);
        log.Record(first, 0); // the other camera reaches the same part
        log.Record(second, 120);
        // The second part has been logged in between, so comparing with the latest record alone
        // would write the first part twice.
        log.Record(first, 0); // a camera opened again starts from the first part
    }
    EXPECT_EQ(ReadFileText(folder / "truth.jsonl"),
              FormatTruthJson(first, 0) + "\n" + FormatTruthJson(second, 120) + "\n");

    std::FILE* diagnostics = std::tmpfile();
    {
        // Nothing creates the folder "missing", so the log cannot open its file. Both records
        // fail, yet just one line may be reported.
        CSimulatedTruthLog log(folder / "missing/truth.jsonl", diagnostics);
        log.Record(first, 0);
        log.Record(second, 120);
    }
    // A stream that was written must be flushed or repositioned before it is read, and reading has
    // to start at the beginning.
    std::fflush(diagnostics);
    std::rewind(diagnostics);
    char text[512] = {};
    const std::size_t length = std::fread(text, 1, sizeof(text) - 1, diagnostics);
    std::fclose(diagnostics);
    const std::string said(text, length);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("missing/truth.jsonl"), std::string::npos) << said;
}

} // namespace
