// One 640 x 480 frame of each pixel format a GenICam camera may send, made into the packed
// B G R picture the capture pipeline carries; the Bayer demosaic also through GStreamer's
// bayer2rgb (plus videoconvert to BGR), the element the service could have used instead.
// Compare every figure with BM_Memcpy921600 of the same run.
#include "FrameSection.h"
#include "GenicamPixels.h"

#include "Baseline.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<unsigned char> Ramp(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    for (std::size_t k = 0; k < bytes; ++k) {
        data[k] = static_cast<unsigned char>((k * 7) ^ (k >> 9));
    }
    return data;
}


void BM_ConvertToBgr(benchmark::State& state, EGenicamPixels pixels) {
    const std::vector<unsigned char> data =
        Ramp(GenicamRowBytes(pixels, kWidth) * static_cast<std::size_t>(kHeight));
    cv::Mat bgr(kHeight, kWidth, CV_8UC3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ConvertToBgr(pixels, data.data(), data.size(), kWidth, kHeight, bgr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_ConvertToBgr, BayerRG8, EGenicamPixels::kBayerRG8);
BENCHMARK_CAPTURE(BM_ConvertToBgr, Mono8, EGenicamPixels::kMono8);
BENCHMARK_CAPTURE(BM_ConvertToBgr, RGB8, EGenicamPixels::kRgb8);
BENCHMARK_CAPTURE(BM_ConvertToBgr, Mono16, EGenicamPixels::kMono16);

// appsrc ! bayer2rgb ! videoconvert ! BGR ! appsink, one frame pushed and pulled per round.
void BM_Bayer2rgbElement(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=in is-live=true format=time caps=video/x-bayer,format=rggb,width=640,"
        "height=480,framerate=30/1 ! bayer2rgb ! videoconvert ! video/x-raw,format=BGR ! "
        "appsink name=out sync=false max-buffers=1",
        &error);
    if (pipeline == nullptr) {
        state.SkipWithError(error != nullptr ? error->message : "no pipeline");
        g_clear_error(&error);
        return;
    }
    GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const std::vector<unsigned char> data = Ramp(static_cast<std::size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, data.size(), nullptr);
        gst_buffer_fill(buffer, 0, data.data(), data.size());
        gst_app_src_push_buffer(GST_APP_SRC(in), buffer);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(out));
        if (sample == nullptr) {
            state.SkipWithError("bayer2rgb gave no frame");
            break;
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(in);
    gst_object_unref(out);
    gst_object_unref(pipeline);
}
BENCHMARK(BM_Bayer2rgbElement)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv);
}
