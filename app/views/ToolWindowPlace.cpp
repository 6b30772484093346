/*
 * Scores a fixed list of candidate corners: each is pushed onto the screen, charged for the
 * picture area it would cover there, and the cheapest is returned.
 */
#include "ToolWindowPlace.h"

#include <algorithm>

namespace {

long long CoveredArea(const QRect& window, const QRect& picture) {
    const QRect both = window.intersected(picture);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// Moves `corner` so a window of `size` lies inside `screen` (its top-left wins when too large).
QPoint KeepOnScreen(QPoint corner, const QSize& size, const QRect& screen) {
    // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, a window
    // 400 wide asked for at x = 1800 moves to 1520. The max is applied last, so an oversized
    // window keeps its left edge on the screen.
    corner.setX(std::max(screen.left(), std::min(corner.x(), screen.right() + 1 - size.width())));
    corner.setY(std::max(screen.top(), std::min(corner.y(), screen.bottom() + 1 - size.height())));
    return corner;
}

} // namespace

QPoint PlaceToolWindow(const QSize& window, const QRect& screen, const QRect& edited,
                       const std::vector<QRect>& others) {
    std::vector<QPoint> tries;
    if (!edited.isEmpty()) {
        tries.push_back({edited.right() + 1, edited.top()});
        tries.push_back({edited.left() - window.width(), edited.top()});
        tries.push_back({edited.left(), edited.bottom() + 1});
        tries.push_back({edited.left(), edited.top() - window.height()});
    }
    for (const QRect& other : others)
        tries.push_back(other.topLeft());
    tries.push_back(screen.topLeft());
    tries.push_back({screen.right() + 1 - window.width(), screen.top()});
    tries.push_back({screen.left(), screen.bottom() + 1 - window.height()});
    tries.push_back({screen.right() + 1 - window.width(), screen.bottom() + 1 - window.height()});

    QPoint best = KeepOnScreen(screen.topLeft(), window, screen);
    long long bestCover = -1;
    for (const QPoint& corner : tries) {
        // Cover is measured after the push, which can slide a window back over the picture it was
        // beside.
        const QPoint placed = KeepOnScreen(corner, window, screen);
        const QRect area(placed, window);
        long long cover = 4 * CoveredArea(area, edited);
        for (const QRect& other : others)
            cover += CoveredArea(area, other);
        // The strict comparison keeps the earlier candidate on a tie, so the order of the pushes
        // above is the order of preference.
        if (bestCover < 0 || cover < bestCover) {
            bestCover = cover;
            best = placed;
        }
    }
    return best;
}
