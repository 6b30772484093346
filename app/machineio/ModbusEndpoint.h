#pragma once
// Where a remote I/O module is and which of its coils and inputs the station uses:
// "[OutputCard] Device=modbus:HOST:PORT[:UNIT]" and section [Modbus] of "setup.ini".
#include <optional>
#include <string>

struct SModbusEndpoint {
    std::string strHost;
    int nPort = 502;
    int nUnit = 1; // the Modbus unit (slave) id, 0..247

    // "HOST:PORT:UNIT", the key of the link and the text of its messages.
    std::string Text() const;
};

// "HOST:PORT" or "HOST:PORT:UNIT" (PORT 1..65535, UNIT 0..247; HOST a name or an IPv4
// address, no blanks). Nothing for any other text.
std::optional<SModbusEndpoint> ParseModbusEndpoint(const std::string& text);

struct SModbusSettings {
    int nCoilStart = 0;  // the coil that takes output line 0
    int nCoilCount = 16; // output lines written (1..16), from line 0 up
    int nPollMs = 5;     // how often the watched discrete inputs are read
    int nRetryMs = 1000; // the wait between two connection attempts
};

// Reads [Modbus] CoilStart (0..65535), CoilCount (1..16), PollMs (1..1000) and RetryMs
// (50..60000); a value that does not parse takes its default and is said in the diagnostics.
SModbusSettings ReadModbusSettings();
