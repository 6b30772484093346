#pragma once
// The head pattern in a window of the teach sheet. GUI thread only.
class QLabel;

// Shows PatternImage in the label (top-left, clipped to the label); nothing without a model.
void ShowPattern(const long* model, QLabel* window, int zoom);
