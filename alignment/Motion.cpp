#include "Motion.h"

#include <cmath>

cv::Matx23d MotionMatrix(const SMotion& motion, cv::Point2d centre) {
    const double c = std::cos(motion.angleRad), s = std::sin(motion.angleRad);
    // R(p - centre) + centre + d, with R = [c s; -s c] (counter-clockwise on screen, y down).
    const double tx = centre.x - (c * centre.x + s * centre.y) + motion.dx;
    const double ty = centre.y - (-s * centre.x + c * centre.y) + motion.dy;
    return {c, s, tx, -s, c, ty};
}

SMotion MotionOf(const cv::Matx23d& m, cv::Point2d centre) {
    SMotion motion;
    motion.angleRad = std::atan2(m(0, 1), m(0, 0));
    const double c = std::cos(motion.angleRad), s = std::sin(motion.angleRad);
    motion.dx = m(0, 2) - centre.x + (c * centre.x + s * centre.y);
    motion.dy = m(1, 2) - centre.y + (-s * centre.x + c * centre.y);
    return motion;
}
