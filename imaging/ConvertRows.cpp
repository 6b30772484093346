#include "imaging/ConvertRows.h"

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace img::detail {
namespace {

void BgrPixels(const std::uint8_t* src, std::uint32_t* dst, int from, int to) {
    for (int x = from; x < to; ++x) {
        const std::uint8_t* p = src + 3 * x;
        dst[x] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
}

void BgrRowScalar(const std::uint8_t* src, std::uint32_t* dst, int width) {
    BgrPixels(src, dst, 0, width);
}

#if defined(__x86_64__)
// Four pixels per step: a 16-byte load of which 12 bytes are used, spread to 4 x 4 bytes with
// the alpha byte set. The load stops 4 bytes short of the row's end (never reads past it); the
// last pixels go one by one.
__attribute__((target("ssse3"))) void BgrRowShuffle(const std::uint8_t* src, std::uint32_t* dst,
                                                    int width) {
    const __m128i spread =
        _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        v = _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), v);
    }
    BgrPixels(src, dst, x, width);
}
#endif

using BgrRow = void (*)(const std::uint8_t*, std::uint32_t*, int);

BgrRow ChooseBgrRow() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3"))
        return &BgrRowShuffle;
#endif
    return &BgrRowScalar;
}

} // namespace

void BgrRowToRgb32(const std::uint8_t* src, std::uint32_t* dst, int width) {
    static const BgrRow row = ChooseBgrRow();
    row(src, dst, width);
}

void GreyRowToRgb32(const std::uint8_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x)
        dst[x] = 0xFF000000u | 0x010101u * src[x];
}

} // namespace img::detail
