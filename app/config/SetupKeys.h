#pragma once
// The keys of the global settings file "Data/setup.ini": section, key, default and read buffer.
#include <cstddef>
#include <string>

struct SettingKey {
    std::string section;
    std::string key;
    std::string defaultValue;
    std::size_t bufferSize = 50;
};

namespace setup {
inline const SettingKey kProductName{"CurrentProduct", "Name", "616405_001"};
inline const SettingKey kProductNo{"CurrentProduct", "No", "20110623"};
inline const SettingKey kCameraSnapSizeType{"CurrentProduct", "CameraSnapSizeType", "0", 10};
inline const SettingKey kCameraCapDelay{"CurrentProduct", "CameraCapDelay", "0", 10};
inline const SettingKey kCameraBlackMode{"CurrentProduct", "CameraBlackMode", ""};
inline const SettingKey kTransparentVal1{"CurrentProduct", "TransparentVal1", "200"};
inline const SettingKey kTransparentVal2{"CurrentProduct", "TransparentVal2", "200"};
inline const SettingKey kExecLanguage{"CurrentProduct", "ExecLanguage", "0"};
inline const SettingKey kDisplayMode{"BMPDisplay", "Mode", "左右"};
// 0 hides the banner always; otherwise it shows where a corner of the grid is clear.
inline const SettingKey kShowBanner{"BMPDisplay", "ShowBanner", "1", 10};
// 1 shows the last part's verdict at a glance over the camera views in the layouts other than
// "Results View" (which always shows it); 0 keeps those screens as they are.
inline const SettingKey kVerdictGlance{"BMPDisplay", "VerdictGlance", "0", 10};
inline const SettingKey kTmpPath{"RamDisk", "TmpPath", "E:\\"};
inline const SettingKey kPortNo{"RS232COM", "PortNo", "1"};
inline const SettingKey kBitRate{"RS232COM", "BitRate", "9600"};
inline const SettingKey kParity{"RS232COM", "EOVer", "None"};
inline const SettingKey kDataBits{"RS232COM", "Bits", "8"};
inline const SettingKey kStopBits{"RS232COM", "EndBits", "1"};
inline const SettingKey kLen{"RS232COM", "Len", "5"};
inline const SettingKey kSerialDevice{"RS232COM", "Device", ""};
inline const SettingKey kPortAddress{"PortAddress", "Address", "0x0378"};
inline const SettingKey kOverTime{"Communication", "OverTime", "6000"};
inline const SettingKey kIsApplyOverTime{"Communication", "IsApplyOverTime", "true"};
// Which parallel-port access and which output card the station uses (see app/machineio).
inline const SettingKey kPortDevice{"PortAddress", "Device", ""};
inline const SettingKey kOutputCardDevice{"OutputCard", "Device", "sim"};
// Where the capture service takes its pictures: "devices" (cameras) or "simulated".
inline const SettingKey kCaptureSource{"Capture", "Source", "devices"};
// The operator who logged in last: the login window starts with this name.
inline const SettingKey kLastOperator{"Login", "LastOperator", "", 256};
} // namespace setup

// Keys with a camera or pin number in their name ("IsHrnFlip_0", "InPin17", "View2").
namespace setup {
SettingKey IsQxUse(int camera);
SettingKey IsHrnFlip(int camera);
SettingKey IsVrtFlip(int camera);
SettingKey Magnify(int camera); // View1..View3 for cameras 0..2
// View1Fit..View3Fit: 1 while the view fits its pane (the zoom above is then the fitted one).
SettingKey MagnifyFit(int camera);
SettingKey InPin(int pin);      // 0..17
} // namespace setup
