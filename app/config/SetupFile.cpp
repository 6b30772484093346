/*
 * Gives typed access to single keys of "setup.ini". The functions in the setup namespace build
 * keys whose names carry a camera or pin number; the readers fetch text through ReadSetting and
 * differ just in how they convert it. Reads and writes both get their path from SetupFilePath,
 * where the folder argument decides whether "Data" is created first.
 */
#include "SetupFile.h"

#include "AppUtil.h"
#include "ProfileFile.h"
#include "ValueForms.h"

namespace setup {

namespace {
// Leaves bufferSize at its default of 50.
SettingKey Numbered(const char* section, const std::string& key, const char* defaultValue) {
    return {section, key, defaultValue};
}
} // namespace

SettingKey IsQxUse(int camera) {
    return Numbered("BmpSet", "IsQxUse_" + std::to_string(camera), "false");
}
SettingKey IsHrnFlip(int camera) {
    return Numbered("BmpSet", "IsHrnFlip_" + std::to_string(camera), "false");
}
SettingKey IsVrtFlip(int camera) {
    return Numbered("BmpSet", "IsVrtFlip_" + std::to_string(camera), "false");
}
SettingKey InPin(int pin) {
    return Numbered("InPortDef", "InPin" + std::to_string(pin), "None");
}
// Key names count from 1: camera 0 is "View1". Camera 1, "View2", defaults to "-2", the others to
// "1".
SettingKey Magnify(int camera) {
    return Numbered("Magnify", "View" + std::to_string(camera + 1), camera == 1 ? "-2" : "1");
}
SettingKey MagnifyFit(int camera) {
    return Numbered("Magnify", "View" + std::to_string(camera + 1) + "Fit", "0");
}

} // namespace setup

std::string SetupFilePath(DataFolder folder) {
    std::string data = CAppUtil::GetAppFolder() + "Data";
    if (folder == DataFolder::Create)
        CAppUtil::CreateFolderPath(data);
    return data + "/setup.ini";
}

// The default is text as well, so the typed readers convert it just like a stored value.
std::string ReadSetting(const SettingKey& key, DataFolder folder) {
    return ReadProfileString(SetupFilePath(folder), key.section, key.key, key.defaultValue,
                             key.bufferSize);
}

int ReadSettingInteger(const SettingKey& key, DataFolder folder) {
    return ToInteger(ReadSetting(key, folder));
}
bool ReadSettingFlagUpper(const SettingKey& key, DataFolder folder) {
    return ToFlagUpper(ReadSetting(key, folder));
}
bool ReadSettingFlagLower(const SettingKey& key, DataFolder folder) {
    return ToFlagLower(ReadSetting(key, folder));
}
std::uint16_t ReadSettingHex16(const SettingKey& key, DataFolder folder) {
    return ToHex16(ReadSetting(key, folder));
}

// The key's default and buffer size play no part in writing.
bool WriteSetting(const SettingKey& key, const std::string& value, DataFolder folder) {
    return WriteProfileString(SetupFilePath(folder), key.section, key.key, value);
}
