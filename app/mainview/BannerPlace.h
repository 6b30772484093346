#pragma once
// Where the banner may lie: in a corner of the camera grid where it covers nothing that the
// operator watches (a live picture, a results grid, alignment figures). Plain geometry.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

// The top-left point of the banner in `area`: the first of the corners top-right, top-left,
// bottom-right, bottom-left (`margin` pixels inside the area's edges) where it meets none of
// `avoid`; none when every corner meets one or the banner does not fit the area.
std::optional<QPoint> BannerCorner(const QRect& area, QSize banner, const std::vector<QRect>& avoid,
                                   int margin = 8);
