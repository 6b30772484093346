/*
 * Picks a port backend from the device text and falls back to an in-memory port on each failure,
 * so the caller gets an object either way. Chosen records a simulation the setting asked for;
 * Simulated records a fallback and also creates it. A port opened at /dev/port is returned without
 * a note.
 */
#include "PortAccessOpen.h"

#include "AppUtil.h"
#include "FilePortAccess.h"
#include "SimPortAccess.h"
#include "SimulatedDevices.h"

namespace {

std::unique_ptr<CPortAccess> Simulated(const char* why, const std::string& device) {
    CSimulatedDevices::Instance().Note(EMachineDevice::ParallelPort, true,
                                       std::string(why) + " \"" + device + "\"");
    return std::make_unique<CSimPortAccess>();
}

void Chosen(const std::string& device) {
    CSimulatedDevices::Instance().Note(EMachineDevice::ParallelPort, false,
                                       "[PortAddress] Device=" + device);
}

} // namespace

std::unique_ptr<CPortAccess> OpenPortAccess(const std::string& device) {
    const std::string simPrefix = "sim:";
    if (device == "sim") {
        Chosen(device);
        return std::make_unique<CSimPortAccess>();
    }
    if (device.empty() || device == "port") {
        // create is false: a missing /dev/port must lead to the fallback, not to a regular file
        // made in its place.
        if (std::unique_ptr<CPortAccess> port = CFilePortAccess::Open("/dev/port", false))
            return port;
        return Simulated("no access to", "/dev/port");
    }
    if (device.compare(0, simPrefix.size(), simPrefix) == 0) {
        std::string file = device.substr(simPrefix.size());
        if (file.empty())
            return Simulated("no file named by device", device);
        if (file[0] != '/')
            file = CAppUtil::GetAppFolder() + file;
        if (std::unique_ptr<CPortAccess> port = CFilePortAccess::Open(file, true)) {
            // Noted only after the open succeeded; otherwise a file that fails would be recorded
            // both as chosen and as a fallback.
            Chosen(device);
            return port;
        }
        return Simulated("cannot open the file of device", device);
    }
    return Simulated("unknown device", device);
}
