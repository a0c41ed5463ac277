#pragma once
// An in-process session for N peers, for tests and the demo: each peer's transport talks to a server
// role inside the hub over links with a delay and a random jitter (in whole ticks). Messages on a link
// arrive in order and are never lost, only late. The server confirms a tick once it holds the input of
// every present slot for it (slots without a peer are confirmed as not present) and compares the
// peers' checksums of each tick, reporting a mismatch to every peer. Time moves only with Step(), and
// the jitter comes from a seeded generator, so a run is reproducible.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/lockstep/ITransport.h"
#include "platform/lockstep/RNGSession.h"

namespace lockstep {

class LoopbackHub;

class LoopbackTransport : public ITransport {
public:
    void SendInput(int32_t slot, int32_t tick, const PlayerTickInput& input) override;
    void SendChecksum(int32_t tick, uint64_t checksum) override;
    bool PollConfirmed(TickInput& out) override;
    bool PollChecksumError(int32_t& tick) override;

private:
    friend class LoopbackHub;
    LoopbackTransport(LoopbackHub& hub, int peer) : m_hub(&hub), m_peer(peer) {}
    LoopbackHub* m_hub;
    int m_peer;
    std::deque<TickInput> m_confirmed;
    std::deque<int32_t> m_errors;
};

struct LoopbackSettings {
    int32_t PlayerCount = 3;
    /// Ticks every message takes at least, each way.
    int32_t Delay = 1;
    /// Up to this many extra ticks, drawn per message.
    int32_t Jitter = 0;
    int32_t Seed = 1;
};

class LoopbackHub {
public:
    explicit LoopbackHub(LoopbackSettings settings);

    /// A peer owning the given slots; the transport lives as long as the hub.
    LoopbackTransport& AddPeer(std::vector<int32_t> slots);
    /// One tick of time: delivers what is due, confirms what is complete.
    void Step();
    [[nodiscard]] int64_t Now() const noexcept { return m_now; }
    [[nodiscard]] int32_t ConfirmedTicks() const noexcept { return m_nextConfirm - 1; }
    [[nodiscard]] uint64_t ChecksumMismatches() const noexcept { return m_mismatches; }

private:
    friend class LoopbackTransport;
    struct Message {
        int64_t DeliverAt;
        int Kind;  // 0 input, 1 checksum, 2 confirmed tick, 3 checksum error
        int32_t Slot;
        int32_t Tick;
        uint64_t Checksum;
        PlayerTickInput Input;
        TickInput Confirmed;
    };
    struct Link {
        std::deque<Message> Queue;
        int64_t LastDelivery = 0;
    };
    void Post(Link& link, Message m);
    void ServerReceive(int peer, Message& m);
    void ServerConfirm();

    LoopbackSettings m_settings;
    RNGSession m_rng;
    int64_t m_now = 0;
    std::vector<std::unique_ptr<LoopbackTransport>> m_peers;
    std::vector<std::vector<int32_t>> m_peerSlots;
    std::vector<Link> m_up;    // peer to server
    std::vector<Link> m_down;  // server to peer
    std::vector<bool> m_present;
    std::map<int32_t, std::vector<std::unique_ptr<PlayerTickInput>>> m_inputs;
    std::map<int32_t, std::vector<std::pair<int, uint64_t>>> m_checksums;
    int32_t m_nextConfirm = 1;
    uint64_t m_mismatches = 0;
};

}  // namespace lockstep
