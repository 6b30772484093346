#pragma once
// The output card on a remote I/O module ("[OutputCard] Device=modbus:HOST:PORT[:UNIT]"): the
// word goes to the module's coils through the module's link, off the GUI thread. A write
// while the link is down fails (the verdict did not reach the machine) and is still written
// on reconnection. The inputs are the module's discrete inputs as last read. GUI thread.
#include "OutputCardDevice.h"

#include <memory>

class CModbusLink;

class CModbusOutputCard : public COutputCardDevice {
public:
    explicit CModbusOutputCard(std::shared_ptr<CModbusLink> link);

    std::int32_t Write(std::uint32_t word) override;
    // Waits (at most a second) for the last word to reach the module, then lets the link go.
    std::int32_t Close() override;
    std::optional<std::uint16_t> ReadInputs() override;

    CModbusLink* Link() const { return m_pLink.get(); }

private:
    std::shared_ptr<CModbusLink> m_pLink;
};
