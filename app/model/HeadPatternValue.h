#pragma once
// The taught head pattern as the product settings hold it: the grey template cut from the CCD1
// image and the acceptance score. A plain value; the pattern's operations (torvane_headpattern)
// read it from and the teach page writes it to the product's "HdPat.mod".
#include <cstdint>
#include <vector>

struct SHeadPattern {
    std::vector<std::uint8_t> pixels; // grey, rows top first, `stride` bytes apart
    int width = 0;
    int height = 0;
    int stride = 0;
    double score = -1.0; // acceptance score 0..100; -1.0 without a pattern

    bool IsEmpty() const { return width < 1 || height < 1 || score < 0; }
};
