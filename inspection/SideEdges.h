#pragma once
// Edges of a backlit silhouette along one line of samples, to a fraction of a pixel, from the
// area of the step rather than from where it crosses a grey level: the grey levels on both
// sides are taken next to the edge (so uneven light does not move it), and the sum of the
// samples across the step gives its place with no interpolation phase error, however blurred.
#include <cstdint>

struct SEdgeLevels {
    float fFrom = 0, fTo = 0; // grey before and after the edge, in the scan's direction
    bool bValid = false;
};

// Pixels summed on either side of the edge's nearest pixel: enough for blur up to about 1.8 px.
constexpr int kEdgeHalfWindow = 5;

// The grey on both sides of the edge near `crossing` (a scan from the side of index `from`
// towards `to`, where `step` is +1 or -1): medians of five samples just beyond the summed
// window, none past `limit` (an index the far side may not reach, e.g. the silhouette's middle).
SEdgeLevels EdgeLevels(const std::uint8_t* line, int size, double crossing, int step, int limit,
                       int halfWindow = kEdgeHalfWindow);

// The edge's place between the levels: the sum over the window of each sample's share of the
// first level. `crossing` when the window does not fit in the line or the levels are too close.
double AreaEdge(const std::uint8_t* line, int size, double crossing, int step,
                const SEdgeLevels& levels, int halfWindow = kEdgeHalfWindow);

// The spread (variance, px^2) of the step's slope about `edge`: the blur of the optics plus the
// pixels' own width; NaN when the window does not fit. Noise may make a single one negative.
double EdgeSpread(const std::uint8_t* line, int size, double edge, int step,
                  const SEdgeLevels& levels, int halfWindow);

// A level crossing refined in one go: the levels next to it, then its area place.
double RefinedEdge(const std::uint8_t* line, int size, double crossing, int step, int limit);
