#pragma once
// Sizes of the results grids as plain numbers: pixels to twips, row heights, column widths and
// font sizes from a grid's window size, and the runs of equal texts that merge in a row.
// No widgets, so tests can call them directly.
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

// pixels x 1440 / dots per inch; -1.0 when there is no device (dpi 0 or below).
double PixelsToTwips(double pixels, double dpi);
// Back to whole device pixels (truncated); 0 for negative twips or no device.
int TwipsToPixels(int twips, double dpi);

// Width correction of the column widths for a grid W pixels wide.
double WidthCorrection(int widthPx);
// Height correction of the row count for a grid H pixels high.
double HeightCorrection(int heightPx);

struct CGridFit {
    int headerRowTwips = -1;      // row 0
    int rowTwips = -1;            // every other row
    std::vector<int> columnTwips; // one per column percent
};
// Row heights and column widths, in twips, of a grid of `rows` rows whose window is
// widthPx x heightPx: row 0 takes `headerPercent` of the height, column c `percents[c]` of the
// width. A missing device (dpi <= 0) gives -1 everywhere; rows <= 1 leaves rowTwips at -1.
CGridFit FitGridSizes(int widthPx, int heightPx, int rows, double headerPercent,
                      const std::vector<double>& percents, double dpi);

// Cell font size in points: the smaller of min(percents) x W / (m x 100) and
// max(percents) x W / (n x 100). 0 for no percents or m, n not above 0.
double FitFontSize(int widthPx, double m, double n, const std::vector<double>& percents);
// Row 0 of a grid shows its font this much larger, and bold.
constexpr double kHeaderFontFactor = 1.2;
// The smallest text a grid shows: legible at 1024 x 768 from a metre away.
constexpr int kMinCellTextPx = 12;
// The pixel size of a cell's text for a fitted size of `points` (row 0: the header factor
// applied), never below kMinCellTextPx. kMinCellTextPx when there is no device (dpi <= 0).
int CellTextPixels(double points, double dpi, bool header);

struct CMergeRun {
    int first; // first column of the run
    int count; // columns in the run, 2 or more
    bool operator==(const CMergeRun& o) const { return first == o.first && count == o.count; }
};
// Contrast ratio of two colours by their relative luminance (1 for equal, 21 for black on
// white), as readability guidelines for text measure it.
double ContrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever reads better on `background`.
QColor ReadableTextColor(const QColor& background);

// Runs of equal neighbouring non-empty texts in one row, left to right.
std::vector<CMergeRun> MergeRuns(const QStringList& texts);
