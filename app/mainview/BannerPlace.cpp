/*
 * Works out the four corner positions inside the margins and returns the first whose rectangle
 * meets nothing in the avoid list.
 */
#include "BannerPlace.h"

#include <algorithm>

std::optional<QPoint> BannerCorner(const QRect& area, QSize banner, const std::vector<QRect>& avoid,
                                   int margin) {
    if (banner.isEmpty() || banner.width() + 2 * margin > area.width() ||
        banner.height() + 2 * margin > area.height())
        return std::nullopt;
    const int left = area.left() + margin;
    // QRect::right() is the last pixel inside, hence the + 1. For an area 800 wide from 0, margin
    // 8 and banner 524, left is 268 and the banner ends at 791, leaving 8 pixels.
    const int right = area.right() + 1 - margin - banner.width();
    const int top = area.top() + margin;
    const int bottom = area.bottom() + 1 - margin - banner.height();
    // The top corners first: the alignment figures sit in the panes' bottom corners.
    for (const QPoint corner :
         {QPoint(right, top), QPoint(left, top), QPoint(right, bottom), QPoint(left, bottom)}) {
        const QRect place(corner, banner);
        if (std::none_of(avoid.begin(), avoid.end(),
                         [&](const QRect& rect) { return rect.intersects(place); }))
            return corner;
    }
    return std::nullopt;
}
