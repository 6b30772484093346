#pragma once
// Opening the station's serial line from its settings.
#include "SerialLine.h"
#include "SerialSettings.h"

#include <QString>
#include <memory>
#include <string>

// The device that the settings name: m_strDevice when set ("sim:FILE" selects the simulated
// line), else "/dev/ttyS{n-1}" for port number n; "" for "NONE" (port -1) and for a port number
// below 1 without a device.
std::string SerialDevicePath(const CSerialSettings& settings);

// Opens the line once, receives everything raw and drops it. Returns null for "NONE" (failed =
// false, no diagnostic). When a port was asked for but cannot be opened (missing device, no
// rights, bad line parameters) failed is set, a diagnostic goes to standard error and the
// result is null; `why` then gets the reason as the operator reads it, and the caller shows
// CannotOpenSerialPortMessage(). A null line reads low.
// GUI thread only; failed and why may be null.
std::unique_ptr<CSerialLine> OpenSerialPort(const CSerialSettings& settings, bool* failed,
                                            QString* why = nullptr);

// The operator's message for a failed open, translated.
QString CannotOpenSerialPortText();
// That message with a second line naming the device, the reason and what follows:
// "/dev/ttyS0: permission denied — the targets will not lock from the contact".
QString CannotOpenSerialPortMessage(const CSerialSettings& settings, const QString& why);
