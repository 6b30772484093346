#include "PortAccessOpen.h"

#include "AppUtil.h"
#include "Diagnostics.h"
#include "FilePortAccess.h"
#include "SimPortAccess.h"

namespace {

std::unique_ptr<CPortAccess> Simulated(const char* why, const std::string& device) {
    Report("parallel port: %s \"%s\"; the port is simulated\n", why, device.c_str());
    return std::make_unique<CSimPortAccess>();
}

} // namespace

std::unique_ptr<CPortAccess> OpenPortAccess(const std::string& device) {
    const std::string simPrefix = "sim:";
    if (device == "sim")
        return std::make_unique<CSimPortAccess>();
    if (device.empty() || device == "port") {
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
        if (std::unique_ptr<CPortAccess> port = CFilePortAccess::Open(file, true))
            return port;
        return Simulated("cannot open the file of device", device);
    }
    return Simulated("unknown device", device);
}
