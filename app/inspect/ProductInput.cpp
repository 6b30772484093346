/*
 * Gathers the engine's input from the product: flips and item table from the settings, circles and
 * rectangles from the ROI file, and the head pattern as a grey matrix. The result holds its own
 * pattern pixels, so it can be handed to another thread.
 */
#include "ProductInput.h"

#include "HeadPattern.h"
#include "ProductSettings.h"
#include "RoiFile.h"
#include "ShapeList.h"

#include <QImage>

namespace {

SCircleRegion CircleOf(const CShape& shape) {
    return SCircleRegion{{shape.m_dX, shape.m_dY}, shape.m_dW};
}

// Both edges belong to the region, hence the + 1: left 10 and right 19 give a width of 10.
cv::Rect RectOf(const ImageRect& r) {
    return cv::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

cv::Mat PatternGrey(const CProductSettings& settings) {
    const QImage image =
        PatternImage(&settings.m_lHeadPattern, 1).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return cv::Mat();
    // The view only borrows the QImage's pixels, which go with the image on return, so a clone is
    // handed out. Rows may be padded, so the step is bytesPerLine, not the width.
    const cv::Mat view(image.height(), image.width(), CV_8UC1, const_cast<uchar*>(image.bits()),
                       static_cast<std::size_t>(image.bytesPerLine()));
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
    // The order of the shapes decides their role; with fewer than two, both circles keep their
    // defaults.
    if (shapes.GetCount() >= 2) {
        input.regions.headEdge = CircleOf(shapes.GetAt(0));
        input.regions.recess = CircleOf(shapes.GetAt(1));
    }
    input.regions.headSide =
        RectOf(LoadRoi(roi, 2, settings.m_nImageWidth, settings.m_nImageHeight));
    input.regions.shank = RectOf(LoadRoi(roi, 3, settings.m_nImageWidth, settings.m_nImageHeight));
    const PatternQuery query = QueryPattern(&settings.m_lHeadPattern);
    if (query.score >= 0) {
        input.pattern.grey = PatternGrey(settings);
        input.pattern.dMinScore = query.score;
    }
    return input;
}
