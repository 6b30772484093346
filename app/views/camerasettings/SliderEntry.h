#pragma once
// How a typed value reaches a slider: the edit's text read as a whole number (leading
// decimal digits, anything else ends it, non-numeric text is 0), then kept inside the
// slider's range. Never fails: every text gives a position.
#include <QString>

int SliderPositionFromText(const QString& text, int minimum, int maximum);
