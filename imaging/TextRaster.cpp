/*
 * Turns a line of UTF-8 text into a one-band mask by one of two routes. RenderText gives an empty
 * Mat for empty text, then takes the Qt route or the stroke route depending on the application
 * object that exists. Each route measures the text with its own font before drawing, so the mask's
 * size for the same text depends on the route.
 */
#include "imaging/TextRaster.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>

namespace img::detail {
namespace {

constexpr int kPixelSize = 13;

QFont OverlayFont() {
    QFont font;
    font.setFamilies({"Noto Sans CJK SC", "Noto Sans CJK", "Noto Sans", "DejaVu Sans"});
    font.setPixelSize(kPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

cv::Mat RenderWithQt(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const QFont font = OverlayFont();
    const QFontMetrics metrics(font);
    // Text without any advance would give a null canvas that cannot be painted on, hence at least
    // one pixel.
    const int width = std::max(1, metrics.horizontalAdvance(text));
    const int height = std::max(1, metrics.height());
    QImage canvas(width, height, QImage::Format_Grayscale8);
    canvas.fill(0);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(0, metrics.ascent(), text);
    }
    cv::Mat mask(height, width, CV_8UC1);
    // QImage pads its scan lines to 4 bytes while the Mat is packed, so the rows are copied one by
    // one.
    for (int y = 0; y < height; ++y) {
        const uchar* src = canvas.constScanLine(y);
        uchar* dst = mask.ptr<uchar>(y);
        for (int x = 0; x < width; ++x)
            dst[x] = src[x] >= 128 ? 255 : 0;
    }
    return mask;
}

cv::Mat RenderWithStrokes(const std::string& utf8) {
    std::string ascii;
    // Continuation bytes (10xxxxxx) add nothing, so each longer sequence leaves one mark: E4 B8 AD
    // gives a single '?'.
    for (unsigned char c : utf8)
        if (c < 0x80)
            ascii += char(c);
        else if ((c & 0xC0) != 0x80)
            ascii += '?';
    const double scale = 0.4;
    int baseline = 0;
    cv::Size size = cv::getTextSize(ascii, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline);
    // The height excludes the part below the baseline, so both are added. Height 9 and baseline 4
    // give 15 rows, with the text standing on row 10.
    cv::Mat mask = cv::Mat::zeros(size.height + baseline + 2, size.width + 1, CV_8UC1);
    cv::putText(mask, ascii, cv::Point(0, size.height + 1), cv::FONT_HERSHEY_SIMPLEX, scale,
                cv::Scalar(255), 1, cv::LINE_8);
    return mask;
}

} // namespace

cv::Mat RenderText(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // Qt's font classes need a QGuiApplication; a plain QCoreApplication, or none, makes the cast
    // give null.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return RenderWithQt(utf8);
    return RenderWithStrokes(utf8);
}

} // namespace img::detail
