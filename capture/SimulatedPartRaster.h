#pragma once
// Exact coverage of polygons for the simulated parts' pictures: every pixel learns the share of
// its area that a shape covers, from 16 sub-rows per pixel row with exact horizontal spans, so
// edges of any direction lie where the geometry says (within 1/32 px across rows, exactly
// along them). Internal to the simulated-parts library.
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

using Polygon = std::vector<cv::Point2d>;

// The union of `shapes` (each a simple polygon, in picture coordinates with pixel centres at
// whole numbers), cut to the union of `within` when that is not empty, over `region`: a
// CV_32F image of the region's size with values 0..1.
cv::Mat ShapeCoverage(const std::vector<Polygon>& shapes, const cv::Rect& region,
                      const std::vector<Polygon>& within = {});

// Paints `colour` over `canvas` (CV_32FC3, the picture's `region`) with the given coverage.
void PaintCoverage(cv::Mat& canvas, const cv::Mat& coverage, const cv::Scalar& colour);

// A straight band of `width` px between two points (flat ends), as a polygon.
Polygon Band(cv::Point2d from, cv::Point2d to, double width);
