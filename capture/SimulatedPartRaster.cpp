/*
 * Measures how much of each pixel polygons cover and blends colours by that share. Each pixel row
 * is cut into 16 sample lines; the places where a polygon's edges cross a line are sorted and
 * paired into horizontal spans. Spans of several shapes are grouped by line and joined, so a spot
 * under two shapes counts once, and can then be cut to a second set of spans. The coverage step
 * adds the spans up per pixel, and painting reads the resulting float image.
 */
#include "SimulatedPartRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// Each span weighs 1/16 of a pixel's height. Work and memory for the spans grow in proportion to
// this number.
constexpr int kSubRows = 16;

struct SSpan {
    int nSubRow;
    double from, to;
};

// Spans of every sub-row, sorted, overlapping ones joined: sub-row s holds
// spans[first[s]] .. spans[first[s + 1] - 1].
struct SRowSpans {
    std::vector<SSpan> spans;
    // Holds one entry more than there are sub-rows, so first[s + 1] is valid for the last one too;
    // an empty sub-row has two equal entries.
    std::vector<std::size_t> first;
};

// Sorts small groups in place (a sub-row holds a handful of values).
template <typename T, typename Less> void InsertionSort(T* begin, T* end, Less less) {
    for (T* i = begin + 1; i < end; ++i) {
        T value = *i;
        T* j = i;
        for (; j > begin && less(value, *(j - 1)); --j) {
            *j = *(j - 1);
        }
        *j = value;
    }
}

// Groups spans by sub-row (a counting sort), orders each group and joins overlapping spans.
SRowSpans Index(const std::vector<SSpan>& spans, int rows) {
    // Counts go one slot up so that the running sum turns them into start positions. Spans in
    // sub-rows 0, 0 and 2 of three give 0, 2, 0, 1 and then 0, 2, 2, 3.
    std::vector<std::size_t> start(static_cast<std::size_t>(rows) + 1, 0);
    for (const SSpan& span : spans) {
        ++start[static_cast<std::size_t>(span.nSubRow) + 1];
    }
    for (std::size_t s = 1; s < start.size(); ++s) {
        start[s] += start[s - 1];
    }
    std::vector<SSpan> grouped(spans.size());
    // A moving copy of the starts: each placed span advances its group's slot, while `start` keeps
    // the group limits for the sorting below.
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const SSpan& span : spans) {
        grouped[next[static_cast<std::size_t>(span.nSubRow)]++] = span;
    }
    SRowSpans indexed;
    indexed.first.assign(static_cast<std::size_t>(rows) + 1, 0);
    indexed.spans.reserve(grouped.size());
    for (int s = 0; s < rows; ++s) {
        SSpan* begin = grouped.data() + start[static_cast<std::size_t>(s)];
        SSpan* end = grouped.data() + start[static_cast<std::size_t>(s) + 1];
        InsertionSort(begin, end, [](const SSpan& a, const SSpan& b) { return a.from < b.from; });
        const std::size_t rowStart = indexed.spans.size();
        for (SSpan* span = begin; span < end; ++span) {
            // The rowStart test stops a span from joining one of the previous sub-row. Touching
            // spans are joined as well: 1..4, 3..6 and 6..8 become 1..8.
            if (indexed.spans.size() > rowStart && span->from <= indexed.spans.back().to) {
                indexed.spans.back().to = std::max(indexed.spans.back().to, span->to);
            } else {
                indexed.spans.push_back(*span);
            }
        }
        indexed.first[static_cast<std::size_t>(s) + 1] = indexed.spans.size();
    }
    return indexed;
}

// The inside of the union of `shapes` on every sub-row of `region`: sub-row s of the region
// samples picture y = region.y - 0.5 + (s + 0.5) / kSubRows; spans are picture x ranges.
SRowSpans SubRowSpans(const std::vector<Polygon>& shapes, const cv::Rect& region) {
    const int rows = region.height * kSubRows;
    std::vector<SSpan> spans;
    std::vector<int> count(static_cast<std::size_t>(rows) + 1);
    std::vector<double> xs;
    // The first sub-row whose sample line lies at or below y. With region.y = 0, y = 0 gives
    // ceil(7.5) = 8, whose line is at 0.03125, while the line of sub-row 7 is at -0.03125.
    const auto subRow = [&](double y) {
        return static_cast<int>(std::ceil((y - region.y + 0.5) * kSubRows - 0.5));
    };
    for (const Polygon& shape : shapes) {
        // Sub-rows whose sample line lies in [min y, max y) of an edge: each crossing counted
        // once. First count them per sub-row, then place them.
        int low = rows, high = -1;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            const cv::Point2d& p = shape[k];
            const cv::Point2d& q = shape[(k + 1) % shape.size()];
            const int first = std::max(subRow(std::min(p.y, q.y)), 0);
            // The -1 leaves out a line that starts at the lower end, so a corner shared by two
            // edges is not counted twice. A horizontal edge gets last < first and drops out.
            const int last = std::min(subRow(std::max(p.y, q.y)) - 1, rows - 1);
            for (int s = first; s <= last; ++s) {
                ++count[static_cast<std::size_t>(s)];
            }
            if (first <= last) {
                low = std::min(low, first);
                high = std::max(high, last);
            }
        }
        // The shape meets no sample line, being empty, outside the region or thinner than the gap
        // between two lines.
        if (high < low) {
            continue;
        }
        std::vector<std::size_t> start(static_cast<std::size_t>(high - low) + 2, 0);
        for (int s = low; s <= high; ++s) {
            start[static_cast<std::size_t>(s - low) + 1] =
                start[static_cast<std::size_t>(s - low)] +
                static_cast<std::size_t>(count[static_cast<std::size_t>(s)]);
            // Cleared for the next shape; only low..high can be non-zero, so the rest needs no
            // reset.
            count[static_cast<std::size_t>(s)] = 0;
        }
        xs.assign(start.back(), 0.0);
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < shape.size(); ++k) {
            const cv::Point2d& p = shape[k];
            const cv::Point2d& q = shape[(k + 1) % shape.size()];
            const int first = std::max(subRow(std::min(p.y, q.y)), 0);
            const int last = std::min(subRow(std::max(p.y, q.y)) - 1, rows - 1);
            if (first > last) {
                continue;
            }
            // Cannot divide by zero: edges with equal y at both ends were skipped above.
            const double slope = (q.x - p.x) / (q.y - p.y);
            for (int s = first; s <= last; ++s) {
                const double y = region.y - 0.5 + (s + 0.5) / kSubRows;
                xs[next[static_cast<std::size_t>(s - low)]++] = p.x + (y - p.y) * slope;
            }
        }
        for (int s = low; s <= high; ++s) {
            double* begin = xs.data() + start[static_cast<std::size_t>(s - low)];
            double* end = xs.data() + start[static_cast<std::size_t>(s - low) + 1];
            InsertionSort(begin, end, [](double a, double b) { return a < b; });
            // Between the first and second crossing is inside, between the second and third
            // outside, and so on. This holds per shape; the union over shapes is made later by
            // Index.
            for (double* x = begin; x + 1 < end; x += 2) {
                spans.push_back({s, x[0], x[1]});
            }
        }
    }
    return Index(spans, rows);
}

// Walks both sorted lists of a sub-row in step and moves on from the span that ends first, which
// needs the joined, ordered spans Index delivers. 0..10 against 2..4 and 6..12 gives 2..4 and
// 6..10.
SRowSpans Intersect(const SRowSpans& a, const SRowSpans& b, int rows) {
    std::vector<SSpan> both;
    for (int s = 0; s < rows; ++s) {
        std::size_t i = a.first[static_cast<std::size_t>(s)],
                    j = b.first[static_cast<std::size_t>(s)];
        const std::size_t iEnd = a.first[static_cast<std::size_t>(s) + 1];
        const std::size_t jEnd = b.first[static_cast<std::size_t>(s) + 1];
        while (i < iEnd && j < jEnd) {
            const double from = std::max(a.spans[i].from, b.spans[j].from);
            const double to = std::min(a.spans[i].to, b.spans[j].to);
            if (from < to) {
                both.push_back({s, from, to});
            }
            (a.spans[i].to < b.spans[j].to ? i : j) += 1;
        }
    }
    return Index(both, rows);
}

// The pixels that polygons can touch.
cv::Rect Reach(const std::vector<Polygon>& shapes) {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const Polygon& shape : shapes) {
        for (const cv::Point2d& p : shape) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    // Without any point, left stays above right and the result is empty. The limit keeps the
    // conversions to int in range; one point beyond it makes the whole set count as reaching
    // nothing.
    if (!(left <= right && top <= bottom) || std::abs(left) > 1e6 || std::abs(right) > 1e6 ||
        std::abs(top) > 1e6 || std::abs(bottom) > 1e6) {
        return cv::Rect();
    }
    // The right and bottom corners are exclusive. An x range of 10.2 to 20.7 gives columns 9 to
    // 22, one spare on each side of the rounded range.
    return cv::Rect(
        cv::Point(static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(top)) - 1),
        cv::Point(static_cast<int>(std::ceil(right)) + 2, static_cast<int>(std::ceil(bottom)) + 2));
}

} // namespace

cv::Mat ShapeCoverage(const std::vector<Polygon>& shapes, const cv::Rect& whole,
                      const std::vector<Polygon>& within) {
    cv::Mat result(whole.size(), CV_32F, cv::Scalar(0));
    // Only the rows and columns the shapes reach are worked on.
    const cv::Rect region = Reach(shapes) & whole;
    if (region.area() <= 0) {
        return result;
    }
    // A view into `result`, not a copy: writing to it fills the returned image, and pixels outside
    // the region stay 0.
    cv::Mat coverage = result(region - whole.tl());
    SRowSpans spans = SubRowSpans(shapes, region);
    if (!within.empty()) {
        spans = Intersect(spans, SubRowSpans(within, region), region.height * kSubRows);
    }
    const int width = region.width;
    const double share = 1.0 / kSubRows;
    // `partial` holds shares of pixels where a span begins or ends, `runs` the changes of a
    // running sum for fully covered ones. The spare entry takes the end of a span that reaches the
    // right border, where ib equals width.
    std::vector<double> partial(static_cast<std::size_t>(width) + 1), runs(partial.size());
    for (int row = 0; row < region.height; ++row) {
        std::fill(partial.begin(), partial.end(), 0.0);
        std::fill(runs.begin(), runs.end(), 0.0);
        const std::size_t from = spans.first[static_cast<std::size_t>(row * kSubRows)];
        const std::size_t to = spans.first[static_cast<std::size_t>((row + 1) * kSubRows)];
        {
            for (std::size_t k = from; k < to; ++k) {
                const SSpan& span = spans.spans[k];
                // Region-local: pixel i covers [i, i + 1).
                const double a = std::clamp(span.from - region.x + 0.5, 0.0, double(width));
                // The 0.5 moves from pixel centres at whole numbers to pixel edges at whole
                // numbers. Clamping comes before the casts, so both indices stay within 0..width.
                const double b = std::clamp(span.to - region.x + 0.5, 0.0, double(width));
                if (b <= a) {
                    continue;
                }
                // For a = 2.25 and b = 5.5, pixel 2 gets 0.75 of a share, pixels 3 and 4 a full
                // one and pixel 5 a half. With neighbouring ia and ib, the two `runs` entries
                // cancel out.
                const int ia = static_cast<int>(a), ib = static_cast<int>(b);
                if (ia == ib) {
                    partial[static_cast<std::size_t>(ia)] += (b - a) * share;
                    continue;
                }
                partial[static_cast<std::size_t>(ia)] += (ia + 1 - a) * share;
                runs[static_cast<std::size_t>(ia) + 1] += share; // whole pixels ia+1 .. ib-1
                runs[static_cast<std::size_t>(ib)] -= share;
                partial[static_cast<std::size_t>(ib)] += (b - ib) * share;
            }
        }
        float* out = coverage.ptr<float>(row);
        double run = 0;
        for (int x = 0; x < width; ++x) {
            run += runs[static_cast<std::size_t>(x)];
            // Adding up sixteenths and fractions can round slightly above 1, which would overshoot
            // the colour when painting.
            out[x] = static_cast<float>(std::min(1.0, partial[static_cast<std::size_t>(x)] + run));
        }
    }
    return result;
}

// Expects a coverage image at least as large as the canvas. Coverage 0.25 moves a level of 200
// towards 100 to 175; later paints blend over earlier ones, so the order of calls matters.
void PaintCoverage(cv::Mat& canvas, const cv::Mat& coverage, const cv::Scalar& colour) {
    for (int y = 0; y < canvas.rows; ++y) {
        cv::Vec3f* pixel = canvas.ptr<cv::Vec3f>(y);
        const float* alpha = coverage.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            const float a = alpha[x];
            if (a > 0) {
                for (int c = 0; c < 3; ++c) {
                    pixel[x][c] += a * (static_cast<float>(colour[c]) - pixel[x][c]);
                }
            }
        }
    }
}

// Offsets both ends by half the width at right angles to the line. From (0, 0) to (10, 0) with
// width 2 the corners are (0, 1), (10, 1), (10, -1), (0, -1). Coinciding points have no direction
// and give an empty polygon, which covers nothing.
Polygon Band(cv::Point2d from, cv::Point2d to, double width) {
    const cv::Point2d along = to - from;
    const double length = std::hypot(along.x, along.y);
    if (length <= 0) {
        return {};
    }
    const cv::Point2d across(-along.y / length * width / 2, along.x / length * width / 2);
    return {from + across, to + across, to - across, from - across};
}
