/*
 * Maps a device text to an output card backend by trying the known forms in turn: empty, "sim",
 * "sim:" with a file, "modbus:" with an endpoint, then anything else. Simulated choices are noted
 * in CSimulatedDevices before the card is made. Malformed or unknown texts are reported and end in
 * the no-card backend, so a typing mistake cannot pass for a working simulated card.
 */
#include "OutputCardOpen.h"

#include "AppUtil.h"
#include "Diagnostics.h"
#include "ModbusLink.h"
#include "ModbusLinks.h"
#include "ModbusOutputCard.h"
#include "NoOutputCard.h"
#include "SetupFile.h"
#include "SimOutputCard.h"
#include "SimulatedDevices.h"

std::unique_ptr<COutputCardDevice> OpenOutputCardDevice(const std::string& device) {
    const std::string simPrefix = "sim:";
    if (device.empty()) {
        CSimulatedDevices::Instance().Note(EMachineDevice::OutputCard, false,
                                           "[OutputCard] Device is not set (the default)");
        return std::make_unique<CSimOutputCard>();
    }
    if (device == "sim") {
        CSimulatedDevices::Instance().Note(EMachineDevice::OutputCard, false,
                                           "[OutputCard] Device=sim");
        return std::make_unique<CSimOutputCard>();
    }
    // A text shorter than the prefix, such as "si", simply compares unequal. For "sim:out.txt" the
    // rest, "out.txt", is the file.
    if (device.compare(0, simPrefix.size(), simPrefix) == 0) {
        std::string file = device.substr(simPrefix.size());
        // Without this check "sim:" would go on with the application folder itself as the file
        // name.
        if (file.empty()) {
            Report("output card device \"%s\" names no file; no card\n", device.c_str());
            return std::make_unique<CNoOutputCard>();
        }
        if (file[0] != '/')
            file = CAppUtil::GetAppFolder() + file;
        CSimulatedDevices::Instance().Note(EMachineDevice::OutputCard, false,
                                           "[OutputCard] Device=" + device);
        return std::make_unique<CSimOutputCard>(file);
    }
    const std::string modbusPrefix = "modbus:";
    if (device.compare(0, modbusPrefix.size(), modbusPrefix) == 0) {
        const std::optional<SModbusEndpoint> endpoint =
            ParseModbusEndpoint(device.substr(modbusPrefix.size()));
        if (!endpoint) {
            Report("output card device \"%s\" is not modbus:HOST:PORT[:UNIT]; no card\n",
                   device.c_str());
            return std::make_unique<CNoOutputCard>();
        }
        return std::make_unique<CModbusOutputCard>(CModbusLinks::Instance().Link(*endpoint));
    }
    // "card" is a known choice, so it gets the same backend without a report here.
    if (device != "card")
        Report("unknown output card device \"%s\"; no card\n", device.c_str());
    return std::make_unique<CNoOutputCard>();
}

std::unique_ptr<COutputCardDevice> OpenOutputCardDeviceFromSettings() {
    return OpenOutputCardDevice(ReadSetting(setup::kOutputCardDevice));
}
