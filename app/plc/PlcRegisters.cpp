/*
 * Turns one snapshot of the station into the bit and register tables that the Modbus server
 * answers from. LayOut first derives the status flags, then writes them twice, as discrete inputs
 * and as one packed word, and fills the registers from the snapshot through PutCount and PutFloat.
 * It keeps no state, so the caller's arrays must hold the full table sizes.
 */
#include "PlcRegisters.h"

#include <cstring>

namespace plc {

void PutFloat(float value, std::uint16_t* registers) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    registers[0] = static_cast<std::uint16_t>(bits >> 16);
    registers[1] = static_cast<std::uint16_t>(bits & 0xFFFFu);
}

float GetFloat(const std::uint16_t* registers) {
    // The cast comes before the shift because a 16-bit value promotes to signed int, which a
    // negative float's top bit would overflow.
    const std::uint32_t bits = (std::uint32_t(registers[0]) << 16) | registers[1];
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

namespace {
void PutCount(std::uint32_t count, std::uint16_t* registers) {
    registers[0] = static_cast<std::uint16_t>(count >> 16);
    registers[1] = static_cast<std::uint16_t>(count & 0xFFFFu);
}
} // namespace

void LayOut(const SPlcSnapshot& s, bool triggerWaiting, std::uint8_t* inputs, std::uint16_t* regs) {
    // An unanswered trigger overrides the snapshot, so the previous part's verdict can't pass for
    // the new one's.
    const bool busy = s.bBusy || triggerWaiting;
    const bool valid = s.bResultValid && !triggerWaiting;
    bool status[8] = {};
    status[kInputReady] = s.bInspecting && !busy && !s.bProductPending;
    status[kInputBusy] = busy;
    status[kInputResultValid] = valid;
    status[kInputPartOk] = valid && s.bPartOk;
    status[kInputPartNg] = valid && !s.bPartOk;
    status[kInputInspecting] = s.bInspecting;
    status[kInputProductPending] = s.bProductPending;
    status[kInputError] = s.eError != EPlcError::kNone;
    std::uint16_t statusWord = 0;
    for (int bit = 0; bit < 8; ++bit) {
        inputs[bit] = status[bit];
        // Ready and inspecting alone give 1 + 32 = 33.
        statusWord |= status[bit] ? 1u << bit : 0u;
    }
    // The bits a PLC may wire straight to its logic show only a valid result; the registers
    // keep the last part's values either way.
    for (int line = 0; line < 8; ++line)
        inputs[kInputVerdictLines + line] = valid && ((s.nVerdictWord >> line) & 1u);

    // Registers not written below, such as 18 and 19, read 0.
    std::memset(regs, 0, kInputRegisters * sizeof(std::uint16_t));
    regs[kRegSequence] = s.nSequence;
    regs[kRegStatus] = statusWord;
    regs[kRegVerdictWord] = s.nVerdictWord;
    regs[kRegFailedItems] = s.nFailedItems;
    regs[kRegCheckedItems] = s.nCheckedItems;
    regs[kRegProduct] = s.nProduct;
    regs[kRegError] = static_cast<std::uint16_t>(s.eError);
    for (int c = 0; c < kPlcCameras; ++c)
        regs[kRegCameraState + c] = static_cast<std::uint16_t>(s.eCamera[c]);
    PutCount(s.nParts, regs + kRegParts);
    PutCount(s.nOk, regs + kRegOk);
    PutCount(s.nNg, regs + kRegNg);
    regs[kRegOverlapped] = s.nOverlapped;
    regs[kRegInspectTime] = s.nInspectTenthsMs;
    for (int item = 0; item < kPlcItems; ++item)
        PutFloat(s.fItem[item], regs + kRegItemValues + 2 * item);
    regs[kRegSequenceEnd] = s.nSequence;
}

} // namespace plc
