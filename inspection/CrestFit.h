#pragma once
// One thread crest fitted as the optics show it: a symmetric tooth (flat crest, straight
// flanks, flat roots) blurred by a Gaussian and averaged over each column's pixel width, fitted
// to the edge's distance from the axis per column; `sigma` is the blur with the pixel's width
// included (sigma^2 = Gaussian^2 + 1/12). Where blur rounds a narrow crest off, the fit still gives
// the height of the tooth itself.
#include <vector>

struct SCrestFit {
    bool bValid = false;
    double dU = 0;        // the crest's middle, column
    double dCrest = 0;    // height of the crest flat (distance from the axis), px
    double dRoot = 0;     // height of the roots beside it, px
    double dSlope = 0;    // the flanks' rise per column
    double dHalfFlat = 0; // half the crest flat's length, px
};

// Fits the columns within `halfSpan` of `u` (`out`: height per column, NaN where none), started
// from the crest and root heights, the flank slope and the half flat given. Not valid when it
// does not settle on a tooth near `u`.
SCrestFit FitCrest(const std::vector<double>& out, double u, double halfSpan, double sigma,
                   double crest, double root, double slope, double halfFlat);
