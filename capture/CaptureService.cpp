#include "CaptureService.h"

#include "FrameCamera.h"
#include "FrameSection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

std::size_t PublishFrame(int slot, const cv::Mat& frame) {
    if (frame.empty() || frame.type() != CV_8UC3) {
        return 0;
    }
    if (frame.isContinuous()) {
        return WriteFrameSlot(slot, frame.data, frame.total() * frame.elemSize());
    }
    unsigned char* target = GetFrameSlot(slot);
    if (target == nullptr) {
        return 0;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(frame.cols) * 3;
    std::size_t copied = 0;
    for (int row = 0; row < frame.rows && copied < kFrameSlotBytes; ++row) {
        const std::size_t count = std::min(rowBytes, kFrameSlotBytes - copied);
        std::memcpy(target + copied, frame.ptr(row), count);
        copied += count;
    }
    return copied;
}

int RunCaptureService(CCameraSource& source, std::FILE* out, std::FILE* err,
                      const std::function<bool()>& keepRunning) {
    if (!MapFrameSection()) {
        std::fputs("缓冲初始化错!", out); // frames are still grabbed; the copies are skipped
        std::fflush(out);
    }
    const int count = CountVideoDevices(source);
    if (count < 2) {
        std::fprintf(out, "仅搜索到%d图像卡(需要2个同时安装)!", count);
        std::fflush(out);
    }
    if (count == 0) {
        return -1;
    }
    CFrameCamera camera0(source);
    CFrameCamera camera1(source);
    CFrameCamera* cameras[] = {&camera0, &camera1};
    for (int index = 0; index < 2; ++index) {
        if (!cameras[index]->OpenCamera(index, kFrameWidth, kFrameHeight)) {
            std::fprintf(err, "Lensway: %s\n", cameras[index]->GetLastError().c_str());
            std::fprintf(err, "Can not open camera#%d.\n", index);
            std::fflush(err);
            return -1;
        }
    }
    while (keepRunning()) {
        const cv::Mat& frame0 = camera0.GrabFrame();
        const cv::Mat& frame1 = camera1.GrabFrame();
        PublishFrame(0, frame0);
        PublishFrame(1, frame1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
