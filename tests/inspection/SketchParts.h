#pragma once
// Plain test pictures with exactly known geometry, drawn with smooth (anti-aliased) edges: a
// round head with a cross recess seen from the top, and a screw seen from the side against a
// bright background. Sizes in pixels.
#include <opencv2/core.hpp>

struct SSketchHead {
    cv::Point2d centre{320, 240};
    double dRadius = 120;
    cv::Point2d recessOffset{0, 0};
    double dRecessArm = 50; // half length of the cross's arms
    double dRecessHalfWidth = 10;
    double dTurnDeg = 0;
    double dSurfaceGrey = 180;
    double dNoise = 3; // uniform noise amplitude
    int nSeed = 1;
};
cv::Mat SketchHead(const SSketchHead& head);

struct SSketchSide {
    cv::Point2d headTop{70, 240}; // the head's outer end, on the axis
    double dTurnDeg = 0;
    double dHeadHeight = 60; // along the axis
    double dHeadWidth = 150;
    double dLengthUnderHead = 420; // underside to tip
    double dMajor = 90;
    double dMinor = 66;
    double dPitch = 20;
    double dPointLength = 30; // the cone at the tail
    double dNoise = 3;
    int nSeed = 1;
};
cv::Mat SketchSide(const SSketchSide& side);
