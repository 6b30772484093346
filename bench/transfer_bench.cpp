// Costs of moving one 640 x 480 colour frame, compared with a plain copy of its bytes.
// BM_PaintView and BM_PaintViewWithTarget repaint a picture that did not change.
#include "imaging/Imaging.h"

#include "AppUtil.h"
#include "CCDViews.h"
#include "DisplayCtrl.h"
#include "TargetWnd.h"
#include "TorvaneDoc.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr long W = 640, H = 480;
constexpr size_t kFrameBytes = size_t(W * H * 3);

std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> f(kFrameBytes);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = std::uint8_t(i * 31);
    return f;
}


void Put(benchmark::State& state, long format) {
    auto src = Frame();
    img::Id buffer = img::NewBuffer(img::kDefault, 3, W, H, 8, img::kAttrImage);
    for (auto _ : state) {
        img::PutFrame(buffer, format, src.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
    img::Release(buffer);
}

void BM_PutTopFirst(benchmark::State& state) {
    Put(state, img::kPackedBgr);
}
void BM_PutBottomFirst(benchmark::State& state) {
    Put(state, img::kPackedBgrBottomUp);
}

void BM_MirrorLeftRight(benchmark::State& state) {
    auto src = Frame();
    img::Id stage = img::NewBuffer(img::kDefault, 3, W, H, 8, img::kAttrImage);
    img::Id shown = img::NewBuffer(img::kDefault, 3, W, H, 8, img::kAttrImage);
    img::PutFrame(stage, img::kPackedBgr, src.data());
    for (auto _ : state) {
        img::Mirror(stage, shown, img::kMirrorLeftRight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
    img::Release(stage);
    img::Release(shown);
}

// A shown display at zoom 1 in a window of the frame's size, optionally with a few overlay
// figures, and two frames to put by turns.
struct DisplayBench {
    explicit DisplayBench(bool figures) {
        window.resize(int(W), int(H));
        system = img::NewSystem();
        display = img::NewDisplay(system, img::kDefault, "default", img::kDefault);
        image = img::NewBuffer(system, 3, W, H, 8, img::kAttrImage);
        frames[0] = Frame();
        frames[1] = frames[0];
        for (auto& byte : frames[1])
            byte = std::uint8_t(byte ^ 0x55);
        img::PutFrame(image, img::kPackedBgr, frames[0].data());
        img::SetDisplayOption(display, img::kDispOverlay, img::kEnable);
        img::ShowInWindow(display, image, &window);
        long overlay = 0;
        img::QueryDisplay(display, img::kDispOverlayId, &overlay);
        if (figures) {
            img::SetDrawColor(img::kDefault, 249);
            img::DrawArc(img::kDefault, overlay, 320, 240, 120, 120, 0, 360);
            img::SetDrawColor(img::kDefault, 251);
            img::DrawRect(img::kDefault, overlay, 180, 180, 380, 380);
            img::SetDrawColor(img::kDefault, 253);
            img::DrawLine(img::kDefault, overlay, 100, 100, 130, 140);
            img::DrawText(img::kDefault, overlay, 180, 165, "R0");
        }
        window.show();
        QApplication::processEvents();
        view = window.findChild<QWidget*>();
    }
    ~DisplayBench() { img::Release(system); }
    // Puts the other frame: the next paint shows a new frame.
    void PutNext() { img::PutFrame(image, img::kPackedBgr, frames[++turn % 2].data()); }

    QWidget window;
    img::Id system = img::kNone, display = img::kNone, image = img::kNone;
    std::vector<std::uint8_t> frames[2];
    unsigned turn = 0;
    QWidget* view = nullptr;
};

// One synchronous repaint of a shown display at zoom 1 showing a new frame (the put itself is
// not timed; see BM_PutAndPaintDisplay).
void PaintNewFrames(benchmark::State& state, bool overlayFigures) {
    DisplayBench bench(overlayFigures);
    for (auto _ : state) {
        state.PauseTiming();
        bench.PutNext();
        state.ResumeTiming();
        bench.view->repaint();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

// With a few overlay figures.
void BM_PaintDisplay(benchmark::State& state) {
    PaintNewFrames(state, true);
}

// With an empty overlay (the station's usual case).
void BM_PaintDisplayEmptyOverlay(benchmark::State& state) {
    PaintNewFrames(state, false);
}

// A new frame from its put to the end of its paint.
void BM_PutAndPaintDisplay(benchmark::State& state) {
    DisplayBench bench(true);
    for (auto _ : state) {
        bench.PutNext();
        bench.view->repaint();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

// A repaint with nothing new (an expose, a window on top that changed).
void BM_PaintDisplayUnchanged(benchmark::State& state) {
    DisplayBench bench(true);
    for (auto _ : state)
        bench.view->repaint();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

// The camera view CCD1 of the station at zoom 1 with a live frame, on its own.
struct ViewBench {
    ViewBench() {
        char folder[] = "/tmp/transfer-bench-XXXXXX";
        m_folder = mkdtemp(folder) ? folder : "";
        CAppUtil::OverrideAppFolder(m_folder);
        m_doc = std::make_unique<CTorvaneDoc>();
        m_doc->Targets().m_strTempFolder = m_folder + "/";
        m_view = std::make_unique<CCDView1>(m_doc->Settings(), m_doc->Targets());
        m_view->resize(int(W), int(H));
        m_view->OnInitialUpdate();
        m_view->DisplayControl()->setGeometry(0, 0, int(W), int(H));
        auto src = Frame();
        img::PutFrame(static_cast<img::Id>(m_view->Imlux().m_lImage), img::kPackedBgr, src.data());
        m_view->show();
        // Painting starts once the window is on the (offscreen) screen.
        for (int i = 0; i < 100 && !m_view->windowHandle()->isExposed(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    ~ViewBench() {
        m_view.reset();
        m_doc.reset();
        CAppUtil::OverrideAppFolder("");
        std::filesystem::remove_all(m_folder);
    }
    // The widget that paints the camera picture; a new frame repaints it.
    QWidget* Picture() const { return m_view->DisplayControl()->findChild<QWidget*>(); }
    std::string m_folder;
    std::unique_ptr<CTorvaneDoc> m_doc;
    std::unique_ptr<CCDView1> m_view;
};

// One synchronous repaint of the view's picture, as a new frame asks for it.
void BM_PaintView(benchmark::State& state) {
    ViewBench bench;
    for (auto _ : state)
        bench.Picture()->repaint();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

// The same with a locked target lying over the control, blended at the default opacity: the
// picture's repaint paints the target on top of it.
void BM_PaintViewWithTarget(benchmark::State& state) {
    ViewBench bench;
    img::SaveFile(static_cast<img::Id>(bench.m_view->Imlux().m_lImage),
                  bench.m_folder + "/CCD1.BMP", img::kFileBmp);
    CTargetWnd target(1, bench.m_view.get());
    QWidget* control = bench.m_view->DisplayControl();
    target.LoadTarget(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()),
                      bench.m_doc->Targets().m_strTempFolder);
    QApplication::processEvents();
    if (target.Picture().isNull())
        state.SkipWithError("the target picture did not load");
    for (auto _ : state)
        bench.Picture()->repaint();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

BENCHMARK(BM_PutTopFirst);
BENCHMARK(BM_PutBottomFirst);
BENCHMARK(BM_MirrorLeftRight);
BENCHMARK(BM_PaintDisplay);
BENCHMARK(BM_PaintDisplayEmptyOverlay);
BENCHMARK(BM_PutAndPaintDisplay);
BENCHMARK(BM_PaintDisplayUnchanged);
BENCHMARK(BM_PaintView);
BENCHMARK(BM_PaintViewWithTarget);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarksWithRatios(argc, argv);
}
