#pragma once
// Which machine devices run simulated, and why: the settings chose the simulation (or left the
// output card at its simulated default), or the real device could not be opened and its
// simulation took over. A station whose outputs drive nothing must be able to say so: the
// first record of each device is said once in the diagnostics (standard error and the log),
// and the operator's screen can show the records (Devices, deviceSimulated).
//
// One registry per process, filled where the devices are opened. GUI thread.
#include <QObject>

#include <string>
#include <vector>

enum class EMachineDevice { OutputCard, ParallelPort };

struct SSimulatedDevice {
    EMachineDevice eDevice;
    bool bFallback;        // true: the real device could not be opened
    std::string strReason; // for the log and the screen, e.g. "no access to /dev/port"
};

class CSimulatedDevices : public QObject {
    Q_OBJECT
public:
    static CSimulatedDevices& Instance();

    // Records that `device` runs simulated. A device recorded again keeps its first record
    // unless the new one is a fallback, which replaces it (and is said too).
    void Note(EMachineDevice device, bool bFallback, const std::string& reason);
    // The records, one per simulated device, in the order they were first made.
    std::vector<SSimulatedDevice> Devices() const { return m_devices; }
    bool IsSimulated(EMachineDevice device) const;
    // Forgets every record (tests open devices many times in one process).
    void Clear() { m_devices.clear(); }

signals:
    // After a record was made or replaced.
    void deviceSimulated(EMachineDevice device);

private:
    CSimulatedDevices() = default;
    std::vector<SSimulatedDevice> m_devices;
};

// "output card", "parallel port".
const char* MachineDeviceName(EMachineDevice device);
