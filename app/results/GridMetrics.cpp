/*
 * Does the arithmetic behind the results grids: sizes, fonts, merge runs and text contrast, each
 * from its arguments alone. Sizes travel as twips, where a negative value tells the caller to
 * leave a row or column as it is.
 */
#include "GridMetrics.h"

#include <algorithm>
#include <cmath>

double PixelsToTwips(double pixels, double dpi) {
    if (dpi <= 0.0)
        return -1.0;
    return pixels * 1440.0 / dpi;
}

int TwipsToPixels(int twips, double dpi) {
    if (twips < 0 || dpi <= 0.0)
        return 0;
    // At 96 dpi a pixel is 15 twips, so 1500 twips give 100 pixels and 1499 give 99.
    return static_cast<int>(twips * dpi / 1440.0);
}

double WidthCorrection(int widthPx) {
    if (widthPx >= 801)
        return 0.1;
    if (widthPx <= 400)
        return 0.35;
    return 0.2;
}

// The steps do not rise or fall evenly with the height: 301 to 400 pixels correct by nothing, and
// both neighbouring ranges do.
double HeightCorrection(int heightPx) {
    if (heightPx >= 901)
        return 0.8;
    if (heightPx >= 601)
        return 0.95;
    if (heightPx >= 401)
        return 0.9;
    if (heightPx >= 301)
        return 0.0;
    if (heightPx >= 101)
        return 0.7;
    return 0.5;
}

// For a height of 600, 5 rows and a 10 percent header at 96 dpi, h0 is 60 and b is 0.9, so a body
// row is 540 / 4.1 + 1 = 132.7 pixels, kept as 1990 twips.
CGridFit FitGridSizes(int widthPx, int heightPx, int rows, double headerPercent,
                      const std::vector<double>& percents, double dpi) {
    CGridFit fit;
    const double a = WidthCorrection(widthPx);
    const double b = HeightCorrection(heightPx);
    const double h0 = heightPx * headerPercent * 0.01;
    fit.headerRowTwips = static_cast<int>(PixelsToTwips(h0, dpi));
    // rows - b is never 0 for rows >= 2 (b < 1), so only a grid without body rows is skipped.
    if (rows > 1)
        fit.rowTwips = static_cast<int>(PixelsToTwips((heightPx - h0) / (rows - b) + 1.0, dpi));
    // A percent below the width correction comes out negative even with a device: 0 percent of
    // 1000 pixels gives -15 twips at 96 dpi.
    for (double q : percents)
        fit.columnTwips.push_back(static_cast<int>(PixelsToTwips((q - a) * widthPx * 0.01, dpi)));
    return fit;
}

double FitFontSize(int widthPx, double m, double n, const std::vector<double>& percents) {
    if (percents.empty() || m <= 0.0 || n <= 0.0)
        return 0.0;
    const auto [qmin, qmax] = std::minmax_element(percents.begin(), percents.end());
    // With percents 10 and 30, a width of 1000, m = 5 and n = 20, the two sizes are 20 and 15, and
    // 15 is used.
    return std::min(*qmin * widthPx / (m * 100.0), *qmax * widthPx / (n * 100.0));
}

int CellTextPixels(double points, double dpi, bool header) {
    if (dpi <= 0.0)
        return kMinCellTextPx;
    // 10 points at 96 dpi make 16 pixels in row 0 and 13 in the others.
    const double pixels = points * (header ? kHeaderFontFactor : 1.0) * dpi / 72.0;
    return std::max(kMinCellTextPx, static_cast<int>(std::lround(pixels)));
}

std::vector<CMergeRun> MergeRuns(const QStringList& texts) {
    std::vector<CMergeRun> runs;
    int first = 0;
    // The step past the last column closes the final run. For "A", "A", "", "", "B" only {0, 2}
    // comes out, as empty and single texts do not merge.
    for (int c = 1; c <= texts.size(); ++c) {
        if (c < texts.size() && texts[c] == texts[first])
            continue;
        if (c - first >= 2 && !texts[first].isEmpty())
            runs.push_back({first, c - first});
        first = c;
    }
    return runs;
}

namespace {
// The sRGB curve is undone for each channel first, because the weights apply to linear light. They
// add up to 1, so black gives 0 and white 1.
double RelativeLuminance(const QColor& colour) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black; max and min make the order of the colours
    // irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextColor(const QColor& background) {
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}
