/*
 * Cuts strip bitmaps into button pictures and gives them to the toolbar's actions.
 * SetButtonImageLists calls CutStrip for each state, gathers the images by position into icons,
 * and assigns these in button order, so the actions must have been added before.
 */
#include "ImageToolBar.h"

#include <QAction>

CImageToolBar::CImageToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
}

std::vector<QImage> CImageToolBar::CutStrip(const QString& path, int buttonWidth) {
    QImage strip(path);
    if (strip.isNull() || buttonWidth <= 0 || strip.width() < buttonWidth)
        return {};
    // The loop below reads each pixel as a QRgb with alpha, where 0 is fully transparent.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    // The first pixel of the file: bitmaps are stored bottom row first.
    const QRgb mask = strip.pixel(0, strip.height() - 1);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                line[x] = 0;
        }
    }
    std::vector<QImage> images;
    // A remainder narrower than a button is dropped: width 100 with buttons of 48 gives two
    // images.
    for (int x = 0; x + buttonWidth <= strip.width(); x += buttonWidth)
        images.push_back(strip.copy(x, 0, buttonWidth, strip.height()));
    return images;
}

bool CImageToolBar::SetButtonImageLists(int buttonWidth, const QString& normal, const QString& hot,
                                        const QString& disabled) {
    struct State {
        const QString& path;
        QIcon::Mode mode;
    };
    const State states[] = {
        {normal, QIcon::Normal}, {hot, QIcon::Active}, {disabled, QIcon::Disabled}};
    std::vector<QIcon> icons;
    for (const State& state : states) {
        if (state.path.isEmpty())
            continue;
        const std::vector<QImage> images = CutStrip(state.path, buttonWidth);
        // Returns before any action is touched, so a failure leaves the old pictures in place.
        if (images.empty())
            return false;
        // Grows to the longest strip; a shorter one leaves its state unset in the later icons.
        icons.resize(std::max(icons.size(), images.size()));
        for (std::size_t i = 0; i < images.size(); ++i)
            icons[i].addPixmap(QPixmap::fromImage(images[i]), state.mode);
    }
    std::size_t next = 0;
    for (QAction* action : actions()) {
        if (action->isSeparator())
            continue;
        // Buttons beyond the last image keep the icon they had.
        if (next < icons.size())
            action->setIcon(icons[next++]);
    }
    setIconSize(QSize(buttonWidth, buttonWidth));
    return true;
}
