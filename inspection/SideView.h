#pragma once
// The screw's silhouette in the backlit side view, straightened: the screw's axis runs along
// the columns of a canonical picture with the head on the left, and each column holds the
// silhouette's upper and lower edge to a fraction of a pixel. The head, the ends and the
// shank are located on it.
#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

// The searched area holds no dark shape large enough for a screw (SSideView::strWhy).
inline constexpr char kNoScrewInSideView[] = "no screw in the side view";

struct SSideView {
    bool bFound = false;
    std::string strWhy;

    // Canonical (u, v) -> picture: origin + u * axis + v * normal.
    cv::Point2d origin, axis, normal;
    cv::Point2d ToPicture(double u, double v) const { return origin + u * axis + v * normal; }

    cv::Mat straight; // canonical picture, 8-bit grey, columns across the axis
    cv::Mat columns;  // its transpose: row u holds column u
    float fDark = 0, fBright = 0, fLevel = 0; // silhouette, background, and half-way grey
    std::vector<float> top, bottom;         // per column: edge rows, NaN where the column is empty
    int nFirstColumn = 0, nLastColumn = -1; // columns that hold the silhouette

    double dAxisV = 0;       // row of the axis
    double dShankWidth = 0;  // widest the shank gets (crests), px
    double dCoreWidth = 0;   // narrowest the shank gets (roots), px
    double dHeadWidth = 0;   // px
    double dHeadTopU = 0;    // the head's outer end
    double dHeadUnderU = 0;  // the head's underside
    double dTipU = 0;        // the tail's end (apex of a point, or the flat end)
    bool bPointed = false;   // the tail ends in a point (else flat)
    double dTaperStartU = 0; // where the tail starts to narrow below the core width
    // The tail's flanks as lines v = [0] + [1] u (upper, lower edge), when fitted, and where the
    // silhouette first gets narrower than nine tenths of the core.
    bool bTailFlanks = false;
    std::array<double, 2> tailTop{}, tailBottom{};
    double dNearlyCoreU = 0;
    // The optics' blur along the axis (Gaussian sigma, px; the camera's pixel and the
    // straightening not included) measured on the head's top face and underside; the thread's
    // crests are fitted with it.
    double dBlurSigma = 0;
};

// Looks for the largest dark shape in `area` of the grey side frame (8-bit). Not found: the
// area is empty or outside the picture, nothing dark enough, or the shape is not long enough to
// be a screw.
SSideView AnalyseSideView(const cv::Mat& grey, const cv::Rect& area);

// The blur (variance, px^2) that the straightening's bilinear interpolation adds along the axis
// to the samples about (u, v): it depends on where they fall between the picture's pixels.
double AxialInterpolationSpread(const SSideView& view, double u, double v);

// Where the tail's flanks lie `core` apart (a core width measured better than the view's own,
// e.g. from the thread's fitted roots), not past the tip.
double TaperStart(const SSideView& view, double core);

// The column's crossing of the half-way grey scanning one way along a row of `columns` or
// `straight`; -1 when none. `from`, `to` are indices; the scan goes from `from` towards `to`.
double FirstCrossing(const std::uint8_t* line, int from, int to, float level);
