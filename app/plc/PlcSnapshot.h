#pragma once
// What the PLC reads, as plain values: the station pushes a whole snapshot into the server
// (CPlcServer::SetSnapshot), which lays it out in its registers between two requests, so a
// request never sees half of one snapshot and half of another. The register layout is
// PlcRegisters.h (and docs/modbus-map.md).
#include <cmath>
#include <cstdint>

constexpr int kPlcItems = 15;
constexpr int kPlcCameras = 3;

// The last problem the PLC is told of (input register kErrorCode); 0 after a part judged
// without one.
enum class EPlcError : std::uint16_t {
    kNone = 0,
    kInspectionOff = 1,    // a trigger came while inspection is off
    kTimedOut = 2,         // the part took longer than [Inspect] TimeoutMs (counts NG)
    kNoPart = 3,           // the head was not found: nothing judged
    kUnknownProduct = 4,   // the product number is not in the [Modbus] table
    kProductLocked = 5,    // a settings window is open: the product does not change now
    kTriggerOverlap = 6,   // a trigger came while a part was being judged (refused)
    kProductNotLoaded = 7, // setup.ini could not be written: the product stays
};

// A camera's state (input registers kCameraState + 0..2).
enum class EPlcCamera : std::uint16_t { kUnknown = 0, kLive = 1, kNoSignal = 2, kServiceDown = 3 };

struct SPlcSnapshot {
    std::uint16_t nSequence = 0; // +1 with every verdict (65535 wraps to 1); 0 before the first
    bool bInspecting = false;    // [Inspect] on
    bool bBusy = false;          // a part is being judged
    bool bResultValid = false;   // the registers hold the verdict of the last part
    bool bPartOk = false;
    bool bProductPending = false;    // a product change waits for the part being judged
    std::uint16_t nVerdictWord = 0;  // the output card's lines of the part (1#CCD OK = bit 0 ...)
    std::uint16_t nFailedItems = 0;  // bit n-1: item n failed (too small, too large or error)
    std::uint16_t nCheckedItems = 0; // bit n-1: item n was checked
    std::uint16_t nProduct = 0;      // the loaded product's number in the table (0: not in it)
    EPlcError eError = EPlcError::kNone;
    EPlcCamera eCamera[kPlcCameras] = {};
    std::uint32_t nParts = 0, nOk = 0, nNg = 0; // since the last statistics reset
    std::uint16_t nOverlapped = 0;              // triggers refused while busy (saturates)
    std::uint16_t nInspectTenthsMs = 0;         // the engine's time for the part, 0.1 ms
    float fItem[kPlcItems] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN,
                              NAN, NAN, NAN, NAN, NAN, NAN, NAN}; // NaN: not measured
    // PLC triggers the station has answered (taken or refused). The server shows the PLC busy
    // from a trigger's edge until a snapshot answers it, so a snapshot pushed in between never
    // shows the PLC an old result as valid.
    std::uint32_t nPlcTriggersAnswered = 0;
};
