#include "SerialPortOpen.h"

#include "QtSerialLine.h"
#include "SerialSettingsText.h"
#include "SimSerialLine.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const std::string kSimPrefix = "sim:";

std::unique_ptr<CSerialLine> Refuse(bool* failed) {
    if (failed)
        *failed = true;
    return nullptr;
}

} // namespace

std::string SerialDevicePath(const CSerialSettings& settings) {
    // "NONE" means no serial line at all, whatever Device says.
    if (settings.m_nPortNo == -1)
        return std::string();
    if (!settings.m_strDevice.empty())
        return settings.m_strDevice;
    if (settings.m_nPortNo < 1)
        return std::string();
    return "/dev/ttyS" + std::to_string(settings.m_nPortNo - 1);
}

std::unique_ptr<CSerialLine> OpenSerialPort(const CSerialSettings& settings, bool* failed) {
    if (failed)
        *failed = false;
    if (settings.m_nPortNo == -1)
        return nullptr;
    const std::string device = SerialDevicePath(settings);
    if (device.empty()) {
        std::fprintf(stderr, "Torvane: serial port number %d names no device\n",
                     settings.m_nPortNo);
        return Refuse(failed);
    }
    // The simulated line is checked like a real one, so a bad setting shows up without hardware.
    const std::string text = BuildSettingsString(settings);
    std::string why;
    const std::optional<CLineParameters> line = ParseSettingsString(text, &why);
    if (!line) {
        std::fprintf(stderr, "Torvane: serial device %s not opened: %s\n", device.c_str(),
                     why.c_str());
        return Refuse(failed);
    }
    if (device.compare(0, kSimPrefix.size(), kSimPrefix) == 0) {
        const std::string flagFile = device.substr(kSimPrefix.size());
        if (flagFile.empty()) {
            std::fprintf(stderr, "Torvane: serial device \"%s\" names no file\n", device.c_str());
            return Refuse(failed);
        }
        return std::make_unique<CSimSerialLine>(flagFile);
    }
    std::unique_ptr<CSerialLine> port = CQtSerialLine::Open(device, *line);
    if (!port)
        return Refuse(failed);
    return port;
}

QString CannotOpenSerialPortText() {
    return QCoreApplication::translate("CSerialLink", "cannot open serial port");
}
