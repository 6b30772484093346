#pragma once
// The station's inspection settings, section [Inspect] of "setup.ini": whether parts are
// judged at all, what starts an inspection, its time-out and the output pulse.
#include <optional>
#include <string>

enum class EInspectTrigger {
    kLock,        // the targets are locked (carrier-detect line or double-click)
    kInput,       // rising edge of a parallel-port input pin
    kEvery,       // continuously, every so many milliseconds (demos)
    kModbusInput, // rising edge of a discrete input of the remote I/O module ([OutputCard])
    kPlc,         // only the PLC's trigger coil ([Modbus] Listen; it triggers with any setting)
};

struct STriggerSetting {
    EInspectTrigger eKind = EInspectTrigger::kLock;
    int nValue = 0; // the pin of kInput (0..17), the period of kEvery (ms, at least 10), the
                    // discrete input of kModbusInput (0..65535)
};

struct SInspectSettings {
    bool bEnabled = false;
    STriggerSetting trigger;
    int nTimeoutMs = 500;
    int nPulseMs = 100;
    bool bLogParts = false; // each judged part on stderr (one line)
};

// "lock", "input:N" (N 0..17), "every:MS" (MS >= 10), "modbus-input:N" (N 0..65535), "plc"; blanks
// and case ignored. Nothing for any other text.
std::optional<STriggerSetting> ParseInspectTrigger(const std::string& text);
// The text the part log and the plant messages carry: "lock", "input:3", "every:100",
// "modbus-input:0", "plc".
std::string InspectTriggerText(const STriggerSetting& trigger);

// "yes"/"no", "true"/"false", "on"/"off", "1"/"0"; blanks and case ignored. Nothing for any
// other text.
std::optional<bool> ParseInspectFlag(const std::string& text);

// Reads [Inspect] Enabled, Trigger, TimeoutMs, PulseMs and LogParts. A value that does not
// parse (a flag, a trigger, a time-out or pulse outside 1..60000 ms) takes its default and is
// said through Report.
SInspectSettings ReadInspectSettings();
