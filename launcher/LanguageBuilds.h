#pragma once
// Which station build a language code names, and the code the settings file gives.
#include <string>

inline constexpr const char* kChineseBuild = "Torvane_C.exe";
inline constexpr const char* kEnglishBuild = "Torvane_E.exe";

// At start: 0 names the Chinese build, every other code the English one.
std::string StartBuildName(long languageCode);
// On a switch request: 0 the Chinese build, 1 the English one, any other code none (empty).
std::string SwitchBuildName(long languageCode);

// ExecLanguage of "Data/setup.ini" below the application folder; 0 when missing or not a number.
int ReadStartLanguage();
