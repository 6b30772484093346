/*
 * Computes the 5 x 5 mean of absolute values one output row at a time. Five input rows are summed
 * into one value per column, the margins are mirrored, and five adjacent column sums are added and
 * scaled by 1/25. Vector loops take the bulk of each pass; scalar loops finish the remaining
 * columns.
 */
#include "Neighbourhood.h"

#include <cmath>
#include <opencv2/core/hal/intrin.hpp>
#include <vector>

namespace {

constexpr int kRadius = 2; // 5 x 5

// Reflects about the edge pixel: with n = 5, -2 gives 2 and 6 gives 8 - 6 = 2. It reflects once,
// so i may lie at most n - 1 outside.
int Mirrored(int i, int n) {
    return i < 0 ? -i : i >= n ? 2 * n - 2 - i : i;
}

} // namespace

void MeanAbsNeighbourhood(const cv::Mat& in, cv::Mat& out) {
    CV_Assert(in.type() == CV_32F && in.rows > kRadius && in.cols > kRadius);
    // Later output rows still read input rows y - 1 and y, so working in place would feed results
    // back in.
    CV_Assert(out.data != in.data);
    out.create(in.size(), CV_32F);
    const int cols = in.cols, rows = in.rows;
    constexpr float kScale = 1.0f / ((2 * kRadius + 1) * (2 * kRadius + 1));
    // Column sums of one output row, with mirrored margins on both sides.
    std::vector<float> sums(size_t(cols + 2 * kRadius));
    // Shifted so that column[-2] to column[cols + 1] are valid.
    float* column = sums.data() + kRadius;
    for (int y = 0; y < rows; ++y) {
        const float* r0 = in.ptr<float>(Mirrored(y - 2, rows));
        const float* r1 = in.ptr<float>(Mirrored(y - 1, rows));
        const float* r2 = in.ptr<float>(y);
        const float* r3 = in.ptr<float>(Mirrored(y + 1, rows));
        const float* r4 = in.ptr<float>(Mirrored(y + 2, rows));
        int x = 0;
#if CV_SIMD
        for (; x <= cols - cv::v_float32::nlanes; x += cv::v_float32::nlanes) {
            using namespace cv;
            v_store(column + x, v_abs(vx_load(r0 + x)) + v_abs(vx_load(r1 + x)) +
                                    v_abs(vx_load(r2 + x)) + v_abs(vx_load(r3 + x)) +
                                    v_abs(vx_load(r4 + x)));
        }
#endif
        for (; x < cols; ++x) {
            column[x] = std::abs(r0[x]) + std::abs(r1[x]) + std::abs(r2[x]) + std::abs(r3[x]) +
                        std::abs(r4[x]);
        }
        // Needs the finished sums: for cols = 10, column[10] takes column[8] and column[11] takes
        // column[7].
        for (int k = 1; k <= kRadius; ++k) {
            column[-k] = column[k];
            column[cols - 1 + k] = column[cols - 1 - k];
        }
        float* o = out.ptr<float>(y);
        x = 0;
#if CV_SIMD
        {
            using namespace cv;
            const v_float32 scale = vx_setall_f32(kScale);
            for (; x <= cols - v_float32::nlanes; x += v_float32::nlanes) {
                v_store(o + x,
                        (vx_load(column + x - 2) + vx_load(column + x - 1) + vx_load(column + x) +
                         vx_load(column + x + 1) + vx_load(column + x + 2)) *
                            scale);
            }
        }
#endif
        for (; x < cols; ++x) {
            o[x] = (column[x - 2] + column[x - 1] + column[x] + column[x + 1] + column[x + 2]) *
                   kScale;
        }
    }
}
