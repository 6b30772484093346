#pragma once
// Choosing the output card backend from "[OutputCard] Device" of "setup.ini".
#include "OutputCardDevice.h"

#include <memory>
#include <string>

// "" or "sim": simulated card; "sim:FILE": simulated card that shows each written word in FILE
// (a relative FILE is taken below the application folder); "card": the real card, which has
// no driver here (CNoOutputCard); "modbus:HOST:PORT[:UNIT]": the coils of a remote I/O module
// (CModbusOutputCard, its link from CModbusLinks). Any other value is reported on standard error
// and gives the no-card backend, never a simulated one. Never null. A simulated card is recorded in
// CSimulatedDevices (said once in the diagnostics).
std::unique_ptr<COutputCardDevice> OpenOutputCardDevice(const std::string& device);

// The same for the value in "setup.ini".
std::unique_ptr<COutputCardDevice> OpenOutputCardDeviceFromSettings();
