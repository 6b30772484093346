#pragma once
// A rectangle in image pixels given by its four edges, both edges included (left <= x <= right
// when the rectangle is the right way round). Nothing keeps left <= right or top <= bottom: an
// edge drag may turn a rectangle inside out, and drawing copes with that.
struct ImageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const ImageRect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    bool operator!=(const ImageRect& other) const { return !(*this == other); }
};
