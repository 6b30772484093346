/*
 * Moves a product's settings between the fields of CProductSettings and ini files. The product
 * name and number, the capture delay, the picture size type and the per-camera flags go through
 * the setup settings; shutter, gain and the inspection items lie in files in the product's own
 * folder. The name has to be loaded before those files, because GetProductFolder builds their
 * paths from it. Loading and saving items walk the same ItemTable and key bits and share one set
 * of default texts, so both sides agree on which keys exist. A save carries on after a failed
 * write and reports the failure in its return value.
 */
#include "ProductSettings.h"

#include "AppUtil.h"
#include "Diagnostics.h"
#include "ProfileFile.h"
#include "SetupFile.h"
#include "ValueForms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string CameraSection(int camera) {
    return "Cam_" + std::to_string(camera);
}

} // namespace

// The name becomes one path component between "Prod/" and "/". Empty or "." would give the Prod
// folder itself, ".." its parent, and a slash another level. Dots inside a name are fine: "M4.2"
// passes.
bool IsSafeProductName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void CProductSettings::LoadOtherProduct() {
    LoadAll();
    // LoadAll leaves the head pattern alone, so a plain reload keeps it; after a change of product
    // the old pattern must not carry over.
    m_headPattern = SHeadPattern();
}

void CProductSettings::LoadAll() {
    // The product name comes first: every product file lives in the folder it names.
    LoadProductKeys();
    LoadBmpIni();
    LoadImageOptions();
    for (int camera = 0; camera < kCameraCount; ++camera)
        LoadItemFile(camera);
}

void CProductSettings::LoadProductKeys() {
    std::string name = ReadSetting(setup::kProductName, DataFolder::Create);
    // Cleared on each load, so a good name leaves no refusal from an earlier load behind.
    m_strRefusedName.reset();
    if (IsSafeProductName(name)) {
        m_strName = name;
    } else {
        // Only the name in memory falls back to the default; the refused text is kept here and the
        // stored setting is not rewritten.
        m_strRefusedName = name;
        m_strName = setup::kProductName.defaultValue;
        Report("product name \"%s\" is not a folder name inside Prod; using \"%s\"\n", name.c_str(),
               m_strName.c_str());
    }
    m_strNo = ReadSetting(setup::kProductNo, DataFolder::Create);
}

// Creates the folder on every call, also when the caller only wants to read. The result ends in
// "/", so callers append the bare file name.
std::string CProductSettings::GetProductFolder() const {
    std::string folder = CAppUtil::GetAppFolder() + "Prod/" + m_strName + "/";
    CAppUtil::CreateFolderPath(folder);
    return folder;
}

void CProductSettings::LoadBmpIni() {
    const std::string path = GetProductFolder() + "BMP.ini";
    for (int n = 0; n < kCameraCount; ++n) {
        m_nShutter[n] = ToLong(ReadProfileString(path, CameraSection(n), "Shutter", "50"));
        m_nGain[n] = ToLong(ReadProfileString(path, CameraSection(n), "Gain", "150"));
    }
}

bool CProductSettings::SaveBmpIni() const {
    const std::string path = GetProductFolder() + "BMP.ini";
    bool ok = true;
    for (int n = 0; n < kCameraCount; ++n) {
        // The write stands left of && so that it still runs when ok is already false; the other
        // way round, the first failure would skip all later keys.
        ok = WriteProfileString(path, CameraSection(n), "Shutter", FormatInteger(m_nShutter[n])) &&
             ok;
        ok = WriteProfileString(path, CameraSection(n), "Gain", FormatInteger(m_nGain[n])) && ok;
    }
    return ok;
}

void CProductSettings::LoadImageOptions() {
    m_nCapDelay = ReadSettingInteger(setup::kCameraCapDelay, DataFolder::Create);
    m_nSnapSizeType = ReadSettingInteger(setup::kCameraSnapSizeType, DataFolder::Create);
    // Any type other than 0 or 1 leaves width and height as they were.
    if (m_nSnapSizeType == 0) {
        m_nImageWidth = 640;
        m_nImageHeight = 480;
    } else if (m_nSnapSizeType == 1) {
        m_nImageWidth = 576;
        m_nImageHeight = 576;
    }
    for (int n = 0; n < kCameraCount; ++n) {
        m_bIsQxUse[n] = ReadSettingFlagUpper(setup::IsQxUse(n), DataFolder::Create);
        m_bIsHrnFlip[n] = ReadSettingFlagUpper(setup::IsHrnFlip(n), DataFolder::Create);
        m_bIsVrtFlip[n] = ReadSettingFlagUpper(setup::IsVrtFlip(n), DataFolder::Create);
    }
}

bool CProductSettings::SaveImageOptions() const {
    bool ok = WriteSetting(setup::kCameraCapDelay, FormatInteger(m_nCapDelay), DataFolder::Create);
    // Width and height are not stored: LoadImageOptions derives them from this type.
    ok = WriteSetting(setup::kCameraSnapSizeType, FormatInteger(m_nSnapSizeType),
                      DataFolder::Create) &&
         ok;
    for (int n = 0; n < kCameraCount; ++n) {
        ok = WriteSetting(setup::IsQxUse(n), FormatFlagUpper(m_bIsQxUse[n]), DataFolder::Create) &&
             ok;
        ok = WriteSetting(setup::IsHrnFlip(n), FormatFlagUpper(m_bIsHrnFlip[n]),
                          DataFolder::Create) &&
             ok;
        ok = WriteSetting(setup::IsVrtFlip(n), FormatFlagUpper(m_bIsVrtFlip[n]),
                          DataFolder::Create) &&
             ok;
    }
    // There is one black mode key for all cameras; it follows camera 0's flag and is written as
    // "1" or "0".
    ok = WriteSetting(setup::kCameraBlackMode, m_bIsQxUse[0] ? "1" : "0", DataFolder::Create) && ok;
    return ok;
}

std::string CProductSettings::ItemFilePath(int camera) const {
    return GetProductFolder() + ItemFileName(camera);
}

namespace {

// Tolerances, corrections and pixel sizes beyond this are no measure of a screw; holding them
// keeps a stray 1e308 from being written back as a number of hundreds of digits. A value that
// is no number reads and saves as 0.
// What a key the item file does not hold reads as.
constexpr const char* kDefaultFlag = "false";
// Kept as text because SaveItemFile compares them with the formatted value; a default spelled
// differently from its formatter's output would not be recognised there.
constexpr const char* kDefaultShape = "0";
constexpr const char* kDefaultMin = "1.000";
constexpr const char* kDefaultMax = "3.000";
constexpr const char* kDefaultOffset = "0.000";
constexpr const char* kDefaultScale = "1.000";

// Applied on loading and on saving: 5e9 becomes 1e9, -5e9 becomes -1e9. The finite test is needed
// besides the clamp, which would turn infinity into 1e9 and let NaN through.
double HeldItemValue(double value) {
    constexpr double kLimit = 1e9;
    return std::isfinite(value) ? std::clamp(value, -kLimit, kLimit) : 0.0;
}

} // namespace

void CProductSettings::LoadItemFile(int camera) {
    if (camera < 0 || camera >= kCameraCount)
        return;
    const std::string path = ItemFilePath(camera);
    auto read = [&path](const char* section, const char* key, const char* defaultValue) {
        return ReadProfileString(path, section, key, defaultValue);
    };
    // "inf" and "nan" parse as numbers; like any other text that is no number they read as 0.
    auto number = [&read](const char* section, const char* key, const char* defaultValue) {
        return HeldItemValue(ToDouble(read(section, key, defaultValue)));
    };
    if (camera == 0) {
        m_nHeadShape = ToInteger(read("HeadBase", "HeadShape", kDefaultShape));
        m_bIsHeadBlack = ToFlagUpper(read("HeadBase", "IsHeadBlack", kDefaultFlag));
    }
    for (const ItemDescription& d : ItemTable()) {
        if (d.camera != camera)
            continue;
        InspectionItem& item = Item(d.id);
        // A key whose bit is not set is not read, and its field keeps the value it had. With keys
        // = 3, only IsCheck and MinValue are read.
        if (d.keys & kKeyIsCheck)
            item.IsCheck = ToFlagUpper(read(d.section, "IsCheck", kDefaultFlag));
        if (d.keys & kKeyMin)
            item.MinValue = number(d.section, "MinValue", kDefaultMin);
        if (d.keys & kKeyMax)
            item.MaxValue = number(d.section, "MaxValue", kDefaultMax);
        if (d.keys & kKeyOffset)
            item.OffsetValue = number(d.section, "OffsetValue", kDefaultOffset);
        if (d.keys & kKeyScale)
            item.ScaleValue = number(d.section, "ScaleValue", kDefaultScale);
    }
}

bool CProductSettings::SaveItemFile(int camera) const {
    if (camera < 0 || camera >= kCameraCount)
        return false;
    const std::string path = ItemFilePath(camera);
    bool ok = true;
    // A key the file does not hold reads as its default; writing the default there would
    // change nothing but the file (and fill the teach record with keys nobody edited).
    // A value the file holds in another form of the same meaning ("TRUE", "1.5") stays.
    auto write = [&](const char* section, const char* key, const std::string& value,
                     const char* defaultValue) {
        // Marks a missing key, as distinct from one stored empty. The literal is split because
        // "\x01absent" would take the "ab" as further hex digits.
        static const std::string kAbsent = "\x01"
                                           "absent";
        const std::string now = ReadProfileString(path, section, key, kAbsent);
        // With the key missing, MinValue "1.000" equals the default and is skipped, while "1.250"
        // is written. With "1.5" in the file, going back to "1.000" is written, since the default
        // only matters for a missing key.
        if (now == kAbsent ? value == defaultValue : SameStoredMeaning(now, value))
            return;
        ok = WriteProfileString(path, section, key, value) && ok;
    };
    if (camera == 0) {
        write("HeadBase", "HeadShape", FormatInteger(m_nHeadShape), kDefaultShape);
        write("HeadBase", "IsHeadBlack", FormatFlagLower(m_bIsHeadBlack), kDefaultFlag);
    }
    for (const ItemDescription& d : ItemTable()) {
        if (d.camera != camera)
            continue;
        const InspectionItem& item = Item(d.id);
        if (d.keys & kKeyIsCheck)
            write(d.section, "IsCheck", FormatFlagLower(item.IsCheck), kDefaultFlag);
        if (d.keys & kKeyMin)
            write(d.section, "MinValue", FormatFixed3(HeldItemValue(item.MinValue)), kDefaultMin);
        if (d.keys & kKeyMax)
            write(d.section, "MaxValue", FormatFixed3(HeldItemValue(item.MaxValue)), kDefaultMax);
        if (d.keys & kKeyOffset)
            write(d.section, "OffsetValue", FormatFixed3(HeldItemValue(item.OffsetValue)),
                  kDefaultOffset);
        // A scale can be a small factor, for which three decimals are too coarse: 0.0123456 would
        // shrink to 0.012.
        if (d.keys & kKeyScale)
            write(d.section, "ScaleValue", FormatSignificant6(HeldItemValue(item.ScaleValue)),
                  kDefaultScale);
    }
    return ok;
}

std::vector<std::string> CProductSettings::GetCheckedItemNames(int camera) const {
    std::vector<std::string> names;
    for (const ItemDescription& d : ItemTable()) {
        // BiaoM2 is left out even when it is checked. The names are the stored ones, in table
        // order.
        if (d.camera == camera && d.id != ItemId::BiaoM2 && Item(d.id).IsCheck)
            names.emplace_back(d.storedName);
    }
    return names;
}
