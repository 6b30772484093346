/*
 * Turns the serial settings into an open line, or into no line and a reason. OpenSerialPort finds
 * the device with SerialDevicePath, checks the parameters by building the settings text and
 * parsing it back, then picks the simulated or the real backend. Its failures go through Refuse,
 * which fills the caller's optional outputs. CannotOpenSerialPortMessage looks the device up again
 * from the settings, so it needs the same settings that were used for the open.
 */
#include "SerialPortOpen.h"

#include "Diagnostics.h"
#include "OperatorMessage.h"
#include "QtSerialLine.h"
#include "SerialSettingsText.h"
#include "SimSerialLine.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const std::string kSimPrefix = "sim:";

std::unique_ptr<CSerialLine> Refuse(bool* failed, QString* why, const QString& reason) {
    if (failed)
        *failed = true;
    if (why)
        *why = reason;
    return nullptr;
}

} // namespace

std::string SerialDevicePath(const CSerialSettings& settings) {
    // "NONE" means no serial line at all, whatever Device says.
    if (settings.m_nPortNo == -1)
        return std::string();
    // Tested before the range of the number, so a named device is used even when the port number
    // is 0.
    if (!settings.m_strDevice.empty())
        return settings.m_strDevice;
    if (settings.m_nPortNo < 1)
        return std::string();
    // Port numbers count from 1 and the kernel's names from 0: port 1 is /dev/ttyS0, port 3 is
    // /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(settings.m_nPortNo - 1);
}

std::unique_ptr<CSerialLine> OpenSerialPort(const CSerialSettings& settings, bool* failed,
                                            QString* why) {
    // Cleared first, because the "NONE" return and the successful returns do not touch it again.
    if (failed)
        *failed = false;
    // Must come before the device lookup: SerialDevicePath gives an empty text for "NONE" as well,
    // and an empty text counts as a failure below.
    if (settings.m_nPortNo == -1)
        return nullptr;
    const std::string device = SerialDevicePath(settings);
    if (device.empty()) {
        Report("serial port number %d names no device\n", settings.m_nPortNo);
        return Refuse(
            failed, why,
            QCoreApplication::translate("CSerialLink", "the port number names no device"));
    }
    // The simulated line is checked like a real one, so a bad setting shows up without hardware.
    const std::string text = BuildSettingsString(settings);
    std::string problem;
    const std::optional<CLineParameters> line = ParseSettingsString(text, &problem);
    if (!line) {
        Report("serial device %s not opened: %s\n", device.c_str(), problem.c_str());
        return Refuse(
            failed, why,
            QCoreApplication::translate("CSerialLink", "the line settings are refused: %1")
                .arg(QString::fromStdString(problem)));
    }
    if (device.compare(0, kSimPrefix.size(), kSimPrefix) == 0) {
        const std::string flagFile = device.substr(kSimPrefix.size());
        if (flagFile.empty()) {
            Report("serial device \"%s\" names no file\n", device.c_str());
            return Refuse(
                failed, why,
                QCoreApplication::translate("CSerialLink", "the simulated line names no file"));
        }
        return std::make_unique<CSimSerialLine>(flagFile);
    }
    QString reason;
    std::unique_ptr<CSerialLine> port = CQtSerialLine::Open(device, *line, &reason);
    if (!port)
        return Refuse(failed, why, reason);
    return port;
}

QString CannotOpenSerialPortText() {
    return QCoreApplication::translate("CSerialLink", "cannot open serial port");
}

QString CannotOpenSerialPortMessage(const CSerialSettings& settings, const QString& why) {
    const std::string device = SerialDevicePath(settings);
    // With an empty path there is no device to name, so the number stands in: port number 0
    // without a device gives "serial port 0".
    const QString subject =
        device.empty()
            ? QCoreApplication::translate("CSerialLink", "serial port %1").arg(settings.m_nPortNo)
            : QString::fromStdString(device);
    return MessageWithDetail(
        CannotOpenSerialPortText(), subject, why,
        QCoreApplication::translate("CSerialLink", "the targets will not lock from the contact"));
}
