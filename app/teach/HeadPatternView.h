#pragma once
// The head pattern in a window of the teach sheet. GUI thread only.
struct SHeadPattern;
class QLabel;

// Shows PatternImage in the label (top-left, clipped to the label); nothing without a pattern.
void ShowPattern(const SHeadPattern& pattern, QLabel* window, int zoom);
