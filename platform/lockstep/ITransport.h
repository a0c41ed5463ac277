#pragma once
// The runner's link to the session: it sends the local slots' inputs and the verified checksums, and
// receives the confirmed input of every tick in tick order. Confirmed inputs are authoritative: a server
// role decides them (in a match, the relay; in tests, the loopback hub).

#include <cstdint>

#include "platform/lockstep/TickInput.h"

namespace lockstep {

class ITransport {
public:
    virtual ~ITransport() = default;
    /// The input of a local slot for a future tick (delivered reliably and in order).
    virtual void SendInput(int32_t slot, int32_t tick, const PlayerTickInput& input) = 0;
    /// The checksum of a verified tick.
    virtual void SendChecksum(int32_t tick, uint64_t checksum) = 0;
    /// The next confirmed tick that has arrived; false when none is waiting. Ticks come in order.
    virtual bool PollConfirmed(TickInput& out) = 0;
    /// A tick for which the server found the peers' checksums different; false when none.
    virtual bool PollChecksumError(int32_t& tick) = 0;
    /// The newest tick that takes no more input: what is sent now for it or an earlier tick is
    /// dropped by the server. 0 (the default) for a server that waits for every input.
    [[nodiscard]] virtual int32_t LastClosedTick() const { return 0; }
};

}  // namespace lockstep
