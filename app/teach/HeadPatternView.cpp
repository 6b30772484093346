#include "HeadPatternView.h"

#include "HeadPattern.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

void ShowPattern(const long* model, QLabel* window, int zoom) {
    if (!window)
        return;
    const QImage image = PatternImage(model, zoom);
    if (image.isNull())
        return;
    window->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window->setPixmap(QPixmap::fromImage(image));
}
