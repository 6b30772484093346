#pragma once
// Reading and writing single keys of "Data/setup.ini" below the application folder.
#include "SetupKeys.h"

#include <cstdint>
#include <string>

// Some readers make the "Data" folder first so that a later write can create the file.
enum class DataFolder { Keep, Create };

std::string SetupFilePath(DataFolder folder = DataFolder::Keep);

std::string ReadSetting(const SettingKey& key, DataFolder folder = DataFolder::Keep);
int ReadSettingInteger(const SettingKey& key, DataFolder folder = DataFolder::Keep);
bool ReadSettingFlagUpper(const SettingKey& key, DataFolder folder = DataFolder::Keep);
bool ReadSettingFlagLower(const SettingKey& key, DataFolder folder = DataFolder::Keep);
std::uint16_t ReadSettingHex16(const SettingKey& key, DataFolder folder = DataFolder::Keep);

// False when the file could not be written (missing "Data" folder, no rights).
bool WriteSetting(const SettingKey& key, const std::string& value,
                  DataFolder folder = DataFolder::Keep);
