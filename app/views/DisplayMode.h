#pragma once
// The four display layouts of the camera grid and their names as stored in "setup.ini".
#include <optional>
#include <string>

enum class DisplayMode { LeftRight, OnlyLeft, OnlyRight, UpDown };

// "左右", "单左", "单右", "上下".
const char* DisplayModeName(DisplayMode mode);
// Compares the first two characters (ignoring ASCII case) with the four names in order.
std::optional<DisplayMode> ParseDisplayMode(const std::string& text);
