/*
 * Keeps at most one record for each device in a process-wide list and announces a record when it
 * is added or replaced. Note updates the list first, then reports, then emits, so a slot that asks
 * for the records already finds the new one.
 */
#include "SimulatedDevices.h"

#include "Diagnostics.h"

CSimulatedDevices& CSimulatedDevices::Instance() {
    static CSimulatedDevices* devices = new CSimulatedDevices; // used until the very end
    return *devices;
}

const char* MachineDeviceName(EMachineDevice device) {
    return device == EMachineDevice::OutputCard ? "output card" : "parallel port";
}

void CSimulatedDevices::Note(EMachineDevice device, bool bFallback, const std::string& reason) {
    SSimulatedDevice record{device, bFallback, reason};
    for (SSimulatedDevice& known : m_devices) {
        if (known.eDevice != device)
            continue;
        // After a record chosen by the settings, a fallback replaces it; the same fallback with
        // the same reason stays silent, but one with another reason is announced again.
        if (!bFallback || (known.bFallback && known.strReason == reason))
            return; // said already
        known = record;
        Report("%s: %s; it is simulated and drives nothing\n", MachineDeviceName(device),
               reason.c_str());
        emit deviceSimulated(device);
        return;
    }
    m_devices.push_back(record);
    Report("%s: %s; it is simulated and drives nothing\n", MachineDeviceName(device),
           reason.c_str());
    emit deviceSimulated(device);
}

bool CSimulatedDevices::IsSimulated(EMachineDevice device) const {
    for (const SSimulatedDevice& known : m_devices) {
        if (known.eDevice == device)
            return true;
    }
    return false;
}
