// Small helpers shared by the imaging tests.
#pragma once

#include "imaging/Imaging.h"

#include <QApplication>

#include <cstdint>
#include <vector>

namespace test {

// The packed B,G,R bytes of a colour buffer (or the bytes of a one-band buffer).
inline std::vector<std::uint8_t> Pixels(img::Id buffer) {
    long w = 0, h = 0, bands = 0;
    img::QueryBuffer(buffer, img::kBufSizeX, &w);
    img::QueryBuffer(buffer, img::kBufSizeY, &h);
    img::QueryBuffer(buffer, img::kBufBands, &bands);
    std::vector<std::uint8_t> bytes(size_t(w * h * bands));
    img::GetBlock(buffer, 0, 0, w, h, bytes.data());
    return bytes;
}

// A frame whose every pixel tells its position: B = x, G = y, R = x + y (mod 256).
inline std::vector<std::uint8_t> PositionFrame(int w, int h) {
    std::vector<std::uint8_t> f(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &f[size_t((y * w + x) * 3)];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
        }
    return f;
}

// The process's QApplication on the offscreen platform, made on first use.
inline QApplication* App() {
    static int argc = 1;
    static char name[] = "imaging-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

} // namespace test
