#pragma once
// The PLC server's register map (docs/modbus-map.md, "PLC"): addresses from 0 in each of the
// four Modbus tables. Plain code, no sockets: the server fills its tables through these.
#include "PlcSnapshot.h"

#include <cstdint>

namespace plc {

// Coils (the PLC writes, FC 5 / 15; reads back with FC 1).
constexpr int kCoilTrigger = 0;      // rising edge: inspect now
constexpr int kCoilResetStats = 1;   // rising edge: zero the counts
constexpr int kCoilLockTargets = 2;  // rising edge: lock the targets
constexpr int kCoilClearTargets = 3; // rising edge: clear the targets
constexpr int kCoils = 16;

// Holding registers (the PLC writes, FC 6 / 16; reads back with FC 3).
constexpr int kHoldProductSelect = 0; // a product number of the [Modbus] table: load it
constexpr int kHoldingRegisters = 16;

// Discrete inputs (the PLC reads, FC 2): the status bits, then the verdict word's lines 0..7.
constexpr int kInputReady = 0;
constexpr int kInputBusy = 1;
constexpr int kInputResultValid = 2;
constexpr int kInputPartOk = 3;
constexpr int kInputPartNg = 4;
constexpr int kInputInspecting = 5;
constexpr int kInputProductPending = 6;
constexpr int kInputError = 7;
constexpr int kInputVerdictLines = 8; // 8..15: output card lines 0..7 of the part
constexpr int kDiscreteInputs = 16;

// Input registers (the PLC reads, FC 4), one block to read in one request.
constexpr int kRegSequence = 0;
constexpr int kRegStatus = 1; // the discrete inputs 0..7 as bits 0..7
constexpr int kRegVerdictWord = 2;
constexpr int kRegFailedItems = 3;
constexpr int kRegCheckedItems = 4;
constexpr int kRegProduct = 5;
constexpr int kRegError = 6;
constexpr int kRegCameraState = 7; // 7, 8, 9: CCD1..CCD3
constexpr int kRegParts = 10;      // 32-bit counts, high word first: 10-11, 12-13, 14-15
constexpr int kRegOk = 12;
constexpr int kRegNg = 14;
constexpr int kRegOverlapped = 16;
constexpr int kRegInspectTime = 17; // 0.1 ms
constexpr int kRegItemValues = 20;  // item n at 20 + 2 (n - 1): IEEE 754 float, high word first
constexpr int kRegSequenceEnd = 50; // the sequence number again, last in the block
constexpr int kInputRegisters = 51;

// The two registers of a float, high word (sign, exponent) first.
void PutFloat(float value, std::uint16_t* registers);
float GetFloat(const std::uint16_t* registers);

// Lays the snapshot into the discrete inputs (kDiscreteInputs bytes, 0/1) and the input
// registers (kInputRegisters). `triggerWaiting`: a PLC trigger's edge has not been answered by
// a snapshot yet: shown busy, not ready, no valid result.
void LayOut(const SPlcSnapshot& snapshot, bool triggerWaiting, std::uint8_t* discreteInputs,
            std::uint16_t* inputRegisters);

} // namespace plc
