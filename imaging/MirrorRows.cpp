#include "imaging/MirrorRows.h"

#include <cstring>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace img::detail {
namespace {

void MirrorPixels(const std::uint8_t* src, std::uint8_t* dst, int from, int to, int width) {
    for (int x = from; x < to; ++x)
        std::memcpy(dst + 3 * x, src + 3 * (width - 1 - x), 3);
}

void MirrorRowScalar(const std::uint8_t* src, std::uint8_t* dst, int width) {
    MirrorPixels(src, dst, 0, width, width);
}

#if defined(__x86_64__)
// Five pixels per step: a 16-byte load that starts one byte before the five source pixels
// (so it never reads past the row) and a 16-byte store whose last byte the next step
// rewrites (so it never writes past the row); the last pixels go one by one.
__attribute__((target("ssse3"))) void MirrorRowShuffle(const std::uint8_t* src, std::uint8_t* dst,
                                                       int width) {
    alignas(16) static const std::int8_t order[16] = {13, 14, 15, 10, 11, 12, 7, 8,
                                                      9,  4,  5,  6,  1,  2,  3, -128};
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
    int x = 0;
    for (; x + 6 <= width; x += 5) {
        const int s = width - 5 - x;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * s - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(v, mask));
    }
    MirrorPixels(src, dst, x, width, width);
}
#endif

} // namespace

void MirrorLeftRight3(const cv::Mat& src, cv::Mat& dst) {
    auto row = &MirrorRowScalar;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3"))
        row = &MirrorRowShuffle;
#endif
    for (int y = 0; y < src.rows; ++y)
        row(src.ptr<std::uint8_t>(y), dst.ptr<std::uint8_t>(y), src.cols);
}

} // namespace img::detail
