#include "HeadPatternView.h"

#include "HeadPattern.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

void ShowPattern(const SHeadPattern& pattern, QLabel* window, int zoom) {
    if (!window)
        return;
    const QImage image = PatternImage(pattern, zoom);
    if (image.isNull())
        return;
    window->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window->setPixmap(QPixmap::fromImage(image));
}
