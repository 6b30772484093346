#pragma once
// Where the capture service finds the exposure and gain of its cameras: the keys `Shutter` and
// `Gain` in section "Cam_<n>" of "BMP.ini" in the current product's folder,
//   "<application folder>Prod/<[CurrentProduct] Name of Data/setup.ini>/BMP.ini"
// as the station names it (a name that would leave "Prod" gives the default product
// "616405_001", as in the station). Missing file, section or key: 50 and 150; values are read
// like C atol (garbage reads as 0; clamping into the window's ranges comes later).
//
// Slot 0 takes camera 1's values ("Cam_0"), slot 1 camera 2's ("Cam_1"). Camera 3's values
// ("Cam_2") are stored for the station's third view but no physical camera takes them.
//
// Changes are found by polling: the identity (device, inode, size, modification time) of
// "setup.ini" and of "BMP.ini". The station replaces these files atomically, so every save
// gives a new inode even within one clock tick.
#include "CameraControls.h"

#include <ctime>
#include <string>
#include <sys/types.h>

// "BMP.ini" of the current product, as named by the setup file at `setupPath`, below the
// application folder `appFolder` (ending in "/"). Creates nothing.
std::string GetBmpIniPath(const std::string& appFolder, const std::string& setupPath);

// The stored camera ("Cam_<n>") whose values slot `slot` takes; -1 for no slot.
int StoredCameraOfSlot(int slot);

// `Shutter` and `Gain` of section "Cam_<storedCamera>" in the file at `bmpPath`.
SStoredExposure ReadStoredExposure(const std::string& bmpPath, int storedCamera);

// What a file looks like from outside; equal stamps mean unchanged.
struct SFileStamp {
    bool bExists = false;
    dev_t nDevice = 0;
    ino_t nInode = 0;
    off_t nSize = 0;
    std::int64_t nModifiedNs = 0;
    bool operator==(const SFileStamp& other) const;
    bool operator!=(const SFileStamp& other) const { return !(*this == other); }
};
SFileStamp StampFile(const std::string& path);

// The stored values of both slots, re-read when "setup.ini" or "BMP.ini" changes. One thread.
class CExposureSettingsWatch {
public:
    CExposureSettingsWatch(std::string appFolder, std::string setupPath);

    // Checks both files; re-reads the values when either changed since the last call. True on
    // the first call and after every change.
    bool Poll();
    SStoredExposure ForSlot(int slot) const;
    const std::string& GetBmpPath() const { return m_strBmpPath; }

private:
    std::string m_strAppFolder;
    std::string m_strSetupPath;
    std::string m_strBmpPath;
    SFileStamp m_setupStamp;
    SFileStamp m_bmpStamp;
    bool m_bRead = false;
    SStoredExposure m_slots[2];
};
