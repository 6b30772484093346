#pragma once
// The four display layouts of the camera grid and their names as stored in "setup.ini".
#include <optional>
#include <string>

// ResultsView: CCD1 and CCD2 beside the results view, all on the screen (for inspection).
enum class DisplayMode { LeftRight, OnlyLeft, OnlyRight, UpDown, ResultsView };

// "左右", "单左", "单右", "上下", "结果显示".
const char* DisplayModeName(DisplayMode mode);
// Compares the first two characters (ignoring ASCII case) with the five names in order.
std::optional<DisplayMode> ParseDisplayMode(const std::string& text);
