// The station's frame tick on Qt's offscreen platform with a 1024 x 768 screen, layout "左右".
#include "AppUtil.h"
#include "CCDViews.h"
#include "CaptureStatus.h"
#include "DisplayCtrl.h"
#include "FrameSection.h"
#include "MainFrame.h"
#include "TorvaneDoc.h"
#include "TorvaneView.h"
#include "UserDatabase.h"

#include <QApplication>
#include <atomic>
#include "Baseline.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<unsigned char> Frame(int seed) {
    std::vector<unsigned char> frame(kFrameSlotBytes);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
    return frame;
}


struct Station {
    std::unique_ptr<CTorvaneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

// Two frame puts (CCD1 and CCD2) and the repaint of both views, as one timer tick shows them.
void BM_FrameTick(benchmark::State& state, Station* station, bool mirrored) {
    CProductSettings& settings = station->doc->Settings();
    settings.m_bIsHrnFlip[0] = settings.m_bIsHrnFlip[1] = mirrored;
    settings.m_bIsVrtFlip[0] = settings.m_bIsVrtFlip[1] = mirrored;
    for (auto _ : state) {
        station->frame->MainView()->TransferFrames();
        station->frame->m_pView1->DisplayControl()->repaint();
        station->frame->m_pView2->DisplayControl()->repaint();
    }
}

// The camera-health check that follows each frame tick (status section read, marks kept, the
// rates every 500 ms), while a thread plays the capture service: both slots live, a frame
// each 33 ms, or none when `stalled` (both views then carry their mark).
void BM_HealthCheck(benchmark::State& state, Station* station, bool stalled) {
    SCaptureStatus* status = CreateCaptureStatus();
    if (!status) {
        state.SkipWithError("no status section");
        return;
    }
    for (int slot = 0; slot < kCaptureStatusSlots; ++slot)
        SetSlotState(*status, slot, ECaptureState::kLive);
    std::atomic<bool> stop{false};
    std::thread service([&] {
        while (!stop.load()) {
            Heartbeat(*status);
            for (int slot = 0; slot < kCaptureStatusSlots && !stalled; ++slot) {
                BeginSlotWrite(*status, slot);
                EndSlotWrite(*status, slot);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    });
    CTorvaneView* view = station->frame->MainView();
    for (int warm = 0; warm < 150; ++warm) { // past the first second: the marks as they stay
        view->CheckCameraHealth();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state)
        view->CheckCameraHealth();
    stop = true;
    service.join();
    ReleaseCaptureStatus();
    shm_unlink(GetCaptureStatusName().c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const std::string config = std::string("offscreen:configfile=") + TORVANE_SOURCE_DIR +
                                   "/tests/support/screen1024x768.json";
        qputenv("QT_QPA_PLATFORM", config.c_str());
    }
    QApplication app(argc, argv);
    char folder[] = "/tmp/station-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    CAppUtil::OverrideAppFolder(folder);
    std::filesystem::copy_file(std::string(TORVANE_SOURCE_DIR) + "/resources/eSkin.sdt",
                               std::string(folder) + "/eSkin.sdt");
    // No serial port: a machine's port would be opened, a missing one reported in a modal box.
    std::filesystem::create_directory(std::string(folder) + "/Data");
    FILE* setup = fopen((std::string(folder) + "/Data/setup.ini").c_str(), "w");
    if (setup) {
        fputs("[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n", setup);
        fclose(setup);
    }
    setenv("TORVANE_FRAME_SECTION", ("/station-bench-" + std::to_string(getpid())).c_str(), 1);

    CUserDatabase().CreateIfMissing(); // without an operators' table the start would say so
    Station station;
    station.doc = std::make_unique<CTorvaneDoc>();
    station.frame = std::make_unique<CMainFrame>(station.doc.get());
    if (!station.frame->Create() || !station.frame->InitialUpdate())
        return 1;
    station.frame->MainView()->DeferredStartUp();
    QApplication::processEvents();
    std::memcpy(GetFrameSlot(0), Frame(1).data(), kFrameSlotBytes);
    std::memcpy(GetFrameSlot(1), Frame(2).data(), kFrameSlotBytes);

    benchmark::RegisterBenchmark("BM_FrameTick", BM_FrameTick, &station, false);
    benchmark::RegisterBenchmark("BM_FrameTickBothFlips", BM_FrameTick, &station, true);
    benchmark::RegisterBenchmark("BM_HealthCheckLive", BM_HealthCheck, &station, false);
    benchmark::RegisterBenchmark("BM_HealthCheckMarked", BM_HealthCheck, &station, true);
    const int status = RunBenchmarksWithRatios(argc, argv);

    station.frame.reset();
    station.doc.reset();
    UnlinkFrameSection();
    std::filesystem::remove_all(folder);
    return status;
}
