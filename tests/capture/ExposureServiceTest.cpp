// Exposure and gain in the running capture service: a save of "BMP.ini" reaches the simulated
// cameras (the slot's picture changes) and what the camera took appears in the status section;
// a camera that is opened again gets the stored values again.
#include "AppUtil.h"
#include "CaptureService.h"
#include "ControlStatus.h"
#include "FrameSection.h"
#include "ProfileFile.h"
#include "ServiceSection.h"
#include "SimulatedSource.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kAllFlags =
    kControlExposureSupported | kControlGainSupported | kControlReadBackValid;

// RunCaptureService on a thread of its own, in a temporary application folder; ended at the
// end of the scope.
class CExposureService {
public:
    explicit CExposureService(const SSimulatedOptions& options) : m_source(options) {
        CAppUtil::OverrideAppFolder(m_app.Path());
        std::filesystem::create_directories(m_app / "Data");
        std::filesystem::create_directories(m_app / "Prod/616405_001");
    }
    ~CExposureService() {
        Stop();
        CAppUtil::OverrideAppFolder("");
    }
    void Start() {
        m_err = std::tmpfile();
        m_out = std::tmpfile();
        m_thread = std::thread([this] {
            RunCaptureService(m_source, SServiceOptions(), m_out, m_err,
                              [this] { return !m_bStop.load(); });
        });
    }
    void Stop() {
        m_bStop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        for (std::FILE* file : {m_err, m_out}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        m_err = m_out = nullptr;
    }
    std::string BmpIni() const { return m_app / "Prod/616405_001/BMP.ini"; }
    bool Save(int camera, const char* key, long value) const {
        return WriteProfileString(BmpIni(), "Cam_" + std::to_string(camera), key,
                                  std::to_string(value));
    }

    SControlReadBack ReadBack(int slot) {
        SControlReadBack readBack;
        if (m_reader.Map()) {
            ReadControlStatus(*m_reader.Get(), slot, readBack);
        }
        return readBack;
    }
    // Mean grey level of the slot's newest whole frame in the frame section; -1 before any.
    double SlotMean(int slot) {
        if (!m_reader.Map() || GetFrameSection() == nullptr ||
            PublishedFrames(*m_reader.Get(), slot) == 0) {
            return -1;
        }
        std::vector<unsigned char> pixels(kFrameSlotBytes);
        if (CopySlotConsistent(*m_reader.Get(), slot, GetFrameSlot(slot), pixels.data(),
                               pixels.size()) == 1) {
            return -1;
        }
        const cv::Scalar mean =
            cv::mean(cv::Mat(kFrameHeight, kFrameWidth, CV_8UC3, pixels.data()));
        return (mean[0] + mean[1] + mean[2]) / 3;
    }

private:
    CTempFolder m_app;
    CSimulatedSource m_source;
    std::FILE* m_err = nullptr;
    std::FILE* m_out = nullptr;
    std::atomic<bool> m_bStop{false};
    CCaptureStatusReader m_reader;
    std::thread m_thread;
};

bool ReadBackIs(const SControlReadBack& r, int exposure, int gain) {
    return r.nExposureRequested == exposure && r.nExposureActual == exposure &&
           r.nGainRequested == gain && r.nGainActual == gain && r.nFlags == kAllFlags;
}

SSimulatedOptions Options(const std::string& stallFile = "") {
    SSimulatedOptions options;
    options.nSeed = 9;
    options.strStallFile = stallFile;
    return options;
}

TEST(ExposureService, ASaveReachesTheSimulatedCameraAndItsReadBackTheStatusSection) {
    CServiceSection section;
    CExposureService service(Options());
    ASSERT_TRUE(service.Save(0, "Shutter", 40));
    service.Start();
    ASSERT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(0), 40, 150); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(1), 50, 150); }, 15000));
    ASSERT_TRUE(
        WaitFor([&] { return service.SlotMean(0) >= 0 && service.SlotMean(1) >= 0; }, 10000));
    const double dim = service.SlotMean(0);
    const double other = service.SlotMean(1);

    // Brighter: the picture follows within a few poll intervals, the read-back with it.
    const Clock::time_point saved = Clock::now();
    ASSERT_TRUE(service.Save(0, "Shutter", 80));
    ASSERT_TRUE(WaitFor([&] { return service.SlotMean(0) > dim * 1.5; }, 5000));
    const auto reached =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - saved);
    ::testing::Test::RecordProperty("save_to_picture_ms", static_cast<int>(reached.count()));
    EXPECT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(0), 80, 150); }, 5000));
    EXPECT_NEAR(service.SlotMean(1), other, 3.0) << "camera 2's values did not change";

    // Back down, and a garbage gain: clamped to 100, darker still.
    ASSERT_TRUE(service.Save(0, "Shutter", 40));
    ASSERT_TRUE(service.Save(0, "Gain", 0));
    EXPECT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(0), 40, 100); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return service.SlotMean(0) < dim * 0.8; }, 5000));

    // Camera 2's gain: brighter in slot 1 (its bright background saturates soon).
    ASSERT_TRUE(service.Save(1, "Gain", 300));
    EXPECT_TRUE(WaitFor([&] { return service.SlotMean(1) > other + 20; }, 5000));
    EXPECT_TRUE(ReadBackIs(service.ReadBack(1), 50, 300));
}

TEST(ExposureService, ACameraOpenedAgainGetsTheStoredValuesAgain) {
    CServiceSection section;
    CTempFolder folder;
    const std::string stall = folder / "stall";
    CExposureService service(Options(stall));
    ASSERT_TRUE(service.Save(1, "Shutter", 100));
    service.Start();
    ASSERT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(1), 100, 150); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return service.SlotMean(1) >= 0; }, 10000));
    const double bright = service.SlotMean(1);

    // The camera goes quiet and is closed: nothing is applied to it, the read-back is unknown.
    WriteFileText(stall, "2\n");
    ASSERT_TRUE(WaitFor([&] { return service.ReadBack(1).nExposureRequested == -1; }, 10000));
    // It comes back as a new pipeline with the camera's own settings, and is set again.
    WriteFileText(stall, "\n");
    ASSERT_TRUE(WaitFor([&] { return ReadBackIs(service.ReadBack(1), 100, 150); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return std::abs(service.SlotMean(1) - bright) < 3.0; }, 5000));
}

} // namespace
