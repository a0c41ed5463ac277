/*
 * Simulates a relay and its peers in one process, with time counted in steps. What a transport
 * sends waits on its peer's up link until Step hands it to the server role, which stores inputs
 * and compares checksums. Confirmed ticks and checksum errors return over the down links into the
 * transport's queues, where the Poll methods take them. At least one peer with a valid slot must
 * be added before the first Step, because confirming stops only at a present slot whose input is
 * missing.
 */
#include "platform/lockstep/LoopbackHub.h"

#include <algorithm>

#include "platform/lockstep/ComponentRegistry.h"
#include "platform/lockstep/Log.h"

namespace lockstep {

void LoopbackTransport::SendInput(int32_t slot, int32_t tick, const PlayerTickInput& input) {
    LoopbackHub::Message m{};
    m.Kind = 0;
    m.Slot = slot;
    m.Tick = tick;
    m.Input = input;
    m_hub->Post(m_hub->m_up[static_cast<size_t>(m_peer)], std::move(m));
}

void LoopbackTransport::SendChecksum(int32_t tick, uint64_t checksum) {
    LoopbackHub::Message m{};
    m.Kind = 1;
    m.Tick = tick;
    m.Checksum = checksum;
    m_hub->Post(m_hub->m_up[static_cast<size_t>(m_peer)], std::move(m));
}

bool LoopbackTransport::PollConfirmed(TickInput& out) {
    if (m_confirmed.empty()) return false;
    out = std::move(m_confirmed.front());
    m_confirmed.pop_front();
    return true;
}

bool LoopbackTransport::PollChecksumError(int32_t& tick) {
    if (m_errors.empty()) return false;
    tick = m_errors.front();
    m_errors.pop_front();
    return true;
}

LoopbackHub::LoopbackHub(LoopbackSettings settings) : m_settings(settings), m_rng(settings.Seed) {
    m_settings.PlayerCount = std::clamp(m_settings.PlayerCount, 1, kMaxPlayers);
    m_settings.Delay = std::max(0, m_settings.Delay);
    m_settings.Jitter = std::max(0, m_settings.Jitter);
    m_present.assign(static_cast<size_t>(m_settings.PlayerCount), false);
}

// The new peer's number indexes m_peers, m_peerSlots, m_up and m_down alike, so all four must grow
// together. The returned reference stays valid as more peers are added, since the vector holds
// pointers.
LoopbackTransport& LoopbackHub::AddPeer(std::vector<int32_t> slots) {
    int peer = static_cast<int>(m_peers.size());
    m_peers.push_back(std::unique_ptr<LoopbackTransport>(new LoopbackTransport(*this, peer)));
    for (int32_t s : slots) {
        if (s >= 0 && s < m_settings.PlayerCount) m_present[static_cast<size_t>(s)] = true;
    }
    m_peerSlots.push_back(std::move(slots));
    m_up.emplace_back();
    m_down.emplace_back();
    return *m_peers.back();
}

// With Delay 1, a message posted at time 10 that draws 3 extra ticks is due at 14; one posted at
// 11 that draws 0 would be due at 12 but is held until 14.
void LoopbackHub::Post(Link& link, Message m) {
    int64_t at = m_now + m_settings.Delay + m_rng.NextInclusive(0, m_settings.Jitter);
    // In order on each link: a message never overtakes the one before it.
    m.DeliverAt = std::max(at, link.LastDelivery);
    link.LastDelivery = m.DeliverAt;
    link.Queue.push_back(std::move(m));
}

void LoopbackHub::ServerReceive(int peer, Message& m) {
    if (m.Kind == 0) {
        const auto& owned = m_peerSlots[static_cast<size_t>(peer)];
        // A peer may speak only for its own slots, and only for ticks not yet confirmed.
        if (std::find(owned.begin(), owned.end(), m.Slot) == owned.end() || m.Tick < m_nextConfirm) return;
        auto& row = m_inputs[m.Tick];
        row.resize(static_cast<size_t>(m_settings.PlayerCount));
        auto& cell = row[static_cast<size_t>(m.Slot)];
        // The first input for a slot and tick wins; a repeat is ignored.
        if (!cell) cell = std::make_unique<PlayerTickInput>(std::move(m.Input));
        return;
    }
    auto& reports = m_checksums[m.Tick];
    reports.emplace_back(peer, m.Checksum);
    // The comparison waits until there are as many reports as peers.
    if (reports.size() < m_peers.size()) return;
    bool same =
        std::all_of(reports.begin(), reports.end(), [&](auto& r) { return r.second == reports[0].second; });
    if (!same) {
        ++m_mismatches;
        Log::Error("Checksum mismatch at tick {0}", m.Tick);
        for (auto& link : m_down) {
            Message e{};
            e.Kind = 3;
            e.Tick = m.Tick;
            Post(link, std::move(e));
        }
    }
    m_checksums.erase(m.Tick);
}

void LoopbackHub::ServerConfirm() {
    for (;;) {
        auto it = m_inputs.find(m_nextConfirm);
        TickInput confirmed{m_nextConfirm,
                            std::vector<PlayerTickInput>(static_cast<size_t>(m_settings.PlayerCount))};
        for (int32_t s = 0; s < m_settings.PlayerCount; ++s) {
            auto& out = confirmed.Players[static_cast<size_t>(s)];
            if (!m_present[static_cast<size_t>(s)]) {
                out.Flags = InputFlags::PlayerNotPresent;
                continue;
            }
            if (it == m_inputs.end() || it->second.size() <= static_cast<size_t>(s) ||
                !it->second[static_cast<size_t>(s)]) {
                return;  // still waiting for this slot
            }
            // Copied, not moved: a later slot may still be missing, and the stored row must then
            // be intact for the next attempt.
            out = *it->second[static_cast<size_t>(s)];
        }
        if (it != m_inputs.end()) m_inputs.erase(it);
        for (auto& link : m_down) {
            Message m{};
            m.Kind = 2;
            m.Tick = m_nextConfirm;
            m.Confirmed = confirmed;
            Post(link, std::move(m));
        }
        // From here on ServerReceive drops input for the tick just confirmed, so its erased row
        // cannot come back.
        ++m_nextConfirm;
    }
}

// The server confirms after draining every up link and before the down links are read, so with no
// delay or jitter a confirmation arrives within the same step. With Delay 1 and no jitter, input
// sent at time 5 reaches the server at 6 and its confirmation the peer at 7.
void LoopbackHub::Step() {
    ++m_now;
    for (size_t p = 0; p < m_up.size(); ++p) {
        auto& q = m_up[p].Queue;
        while (!q.empty() && q.front().DeliverAt <= m_now) {
            ServerReceive(static_cast<int>(p), q.front());
            q.pop_front();
        }
    }
    ServerConfirm();
    for (size_t p = 0; p < m_down.size(); ++p) {
        auto& q = m_down[p].Queue;
        while (!q.empty() && q.front().DeliverAt <= m_now) {
            Message& m = q.front();
            if (m.Kind == 2) {
                m_peers[p]->m_confirmed.push_back(std::move(m.Confirmed));
            } else {
                m_peers[p]->m_errors.push_back(m.Tick);
            }
            q.pop_front();
        }
    }
}

}  // namespace lockstep
