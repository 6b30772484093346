/*
 * Finds the current product's BMP.ini and keeps the stored shutter and gain of both slots in step
 * with it. CExposureSettingsWatch::Poll stamps the setup file first, since that file decides which
 * BMP.ini to look at, and reads the values again only when a stamp differs. ForSlot just serves
 * the copies in memory, so Poll has to run before it can return anything read from the file.
 */
#include "ExposureSettings.h"

#include "ProfileFile.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

const char* const kDefaultProduct = "616405_001";

bool IsSafeProductName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

long ReadLong(const std::string& path, const std::string& section, const char* key,
              const char* defaultValue) {
    // strtol as atol reads it, but clamped at LONG_MIN / LONG_MAX instead of undefined.
    return std::strtol(ReadProfileString(path, section, key, defaultValue).c_str(), nullptr, 10);
}

} // namespace

std::string GetBmpIniPath(const std::string& appFolder, const std::string& setupPath) {
    std::string name = ReadProfileString(setupPath, "CurrentProduct", "Name", kDefaultProduct);
    if (!IsSafeProductName(name)) {
        name = kDefaultProduct;
    }
    return appFolder + "Prod/" + name + "/BMP.ini";
}

int StoredCameraOfSlot(int slot) {
    return slot == 0 || slot == 1 ? slot : -1;
}

SStoredExposure ReadStoredExposure(const std::string& bmpPath, int storedCamera) {
    const std::string section = "Cam_" + std::to_string(storedCamera);
    SStoredExposure stored;
    stored.nShutterMs = ReadLong(bmpPath, section, "Shutter", "50");
    stored.nGain = ReadLong(bmpPath, section, "Gain", "150");
    return stored;
}

bool SFileStamp::operator==(const SFileStamp& other) const {
    return bExists == other.bExists && nDevice == other.nDevice && nInode == other.nInode &&
           nSize == other.nSize && nModifiedNs == other.nModifiedNs;
}

SFileStamp StampFile(const std::string& path) {
    SFileStamp stamp;
    struct stat info {};
    // A path that stat cannot read keeps the default stamp, so two looks at a missing file compare
    // equal and its later appearance counts as a change.
    if (stat(path.c_str(), &info) != 0) {
        return stamp;
    }
    stamp.bExists = true;
    stamp.nDevice = info.st_dev;
    stamp.nInode = info.st_ino;
    stamp.nSize = info.st_size;
    stamp.nModifiedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

CExposureSettingsWatch::CExposureSettingsWatch(std::string appFolder, std::string setupPath)
    : m_strAppFolder(std::move(appFolder)), m_strSetupPath(std::move(setupPath)) {}

bool CExposureSettingsWatch::Poll() {
    const SFileStamp setupStamp = StampFile(m_strSetupPath);
    // A changed setup file leads to a full re-read even when the product stays the same. The
    // BMP.ini stamp is compared only while the setup file is unchanged, because otherwise it may
    // belong to another product's file.
    if (!m_bRead || setupStamp != m_setupStamp) {
        m_setupStamp = setupStamp;
        m_strBmpPath = GetBmpIniPath(m_strAppFolder, m_strSetupPath);
    } else if (StampFile(m_strBmpPath) == m_bmpStamp) {
        return false;
    }
    // The stamp is taken before the read: a save during the read shows as a change next time.
    m_bmpStamp = StampFile(m_strBmpPath);
    for (int slot = 0; slot < 2; ++slot) {
        m_slots[slot] = ReadStoredExposure(m_strBmpPath, StoredCameraOfSlot(slot));
    }
    m_bRead = true;
    return true;
}

SStoredExposure CExposureSettingsWatch::ForSlot(int slot) const {
    // A slot other than 0 or 1 gets a default-constructed value, which keeps the array index in
    // range.
    return StoredCameraOfSlot(slot) < 0 ? SStoredExposure() : m_slots[slot];
}
