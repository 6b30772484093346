/*
 * Collects a self-contained engine input from the product settings and its region file. Items and
 * flips are copied from memory, while the regions are read from the file on every call. The taught
 * pattern is copied into a matrix of its own, so the input doesn't depend on the settings
 * afterwards.
 */
#include "ProductInput.h"

#include "ProductSettings.h"
#include "RoiFile.h"
#include "ShapeList.h"


namespace {

SCircleRegion CircleOf(const CShape& shape) {
    return SCircleRegion{{shape.m_dX, shape.m_dY}, shape.m_dW};
}

cv::Rect RectOf(const ImageRect& r) {
    // The right and bottom edges belong to the rectangle, hence the +1: left 10 and right 19 give
    // a width of 10.
    return cv::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

// The matcher's template, made from the settings' value.
cv::Mat PatternGrey(const SHeadPattern& pattern) {
    // Rows lie stride bytes apart. A stride below the width or a buffer shorter than stride *
    // height would make the matrix read past the pixels, so the result is empty instead.
    if (pattern.IsEmpty() || pattern.stride < pattern.width ||
        pattern.pixels.size() < std::size_t(pattern.stride) * std::size_t(pattern.height))
        return cv::Mat();
    const cv::Mat view(pattern.height, pattern.width, CV_8UC1,
                       const_cast<std::uint8_t*>(pattern.pixels.data()),
                       static_cast<std::size_t>(pattern.stride));
    // The view only borrows the settings' pixels; the clone owns its data and may outlive them.
    return view.clone();
}

} // namespace

SInspectionInput ProductInspectionInput(const CProductSettings& settings) {
    SInspectionInput input;
    for (std::size_t camera = 0; camera < input.flips.size(); ++camera)
        input.flips[camera] = {settings.m_bIsHrnFlip.at(camera), settings.m_bIsVrtFlip.at(camera)};
    for (int i = 0; i < kInspectItemCount; ++i) {
        const InspectionItem& item = settings.Item(static_cast<ItemId>(i));
        input.items[i] = SItemSetting{item.IsCheck, item.MinValue, item.MaxValue, item.OffsetValue,
                                      item.ScaleValue};
    }
    const std::string roi = RoiFilePath(settings);
    CShapeList shapes;
    LoadShapes(roi, shapes);
    // The two circles are taken together: with fewer than two shapes both keep their default
    // values.
    if (shapes.GetCount() >= 2) {
        input.regions.headEdge = CircleOf(shapes.GetAt(0));
        input.regions.recess = CircleOf(shapes.GetAt(1));
    }
    input.regions.headSide =
        RectOf(LoadRoi(roi, 2, settings.m_nImageWidth, settings.m_nImageHeight));
    input.regions.shank = RectOf(LoadRoi(roi, 3, settings.m_nImageWidth, settings.m_nImageHeight));
    if (!settings.m_headPattern.IsEmpty()) {
        input.pattern.grey = PatternGrey(settings.m_headPattern);
        input.pattern.dMinScore = settings.m_headPattern.score;
    }
    return input;
}
