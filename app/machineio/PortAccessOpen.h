#pragma once
// Choosing the port access from "[PortAddress] Device" of "setup.ini".
#include "PortAccess.h"

#include <memory>
#include <string>

// "" (the default) or "port": the kernel's /dev/port where it can be opened; where it cannot
// (no such device, no rights) the reason goes to standard error and an in-memory port is used,
// so the station runs on. "sim": an in-memory port. "sim:FILE": a file image of the I/O space
// (made when missing; a relative FILE is taken below the application folder); a file that
// cannot be opened is reported and gives an in-memory port. Any other value is reported and
// gives an in-memory port. Never null. Every simulated port, chosen or fallen back to, is
// recorded in CSimulatedDevices (said once in the diagnostics).
std::unique_ptr<CPortAccess> OpenPortAccess(const std::string& device);
