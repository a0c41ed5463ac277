#pragma once
// The lockstep session inside one relay room: the relay's clock decides when a tick is final. The
// first joiner fixes the session's settings; slots go out in join order (spectators get none); at
// each tick's deadline the session freezes the input of every slot and sends the confirmed tick to
// every member. Pure logic: time comes in as an argument and frames leave through the send hook, so
// that the rules are tested without sockets or sleeps.
//
// Rules of a confirmed tick, per slot:
// - the slot's owner is absent (never joined, left, or its connection is down): all-zero input with
//   the not-present flag, and its queued payloads are dropped;
// - the owner sent input for the tick: that input (only its Repeatable flag is kept);
// - otherwise the last confirmed input again when it was Repeatable, else all-zero;
// - the first queued payload of the slot rides along: a command with the command flag, or join data
//   (with the actor number appended) without it; one payload per slot per tick.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/relay/Protocol.h"

namespace relay::server {

class LockstepSession {
public:
    using Send = std::function<void(int32_t actorNr, const std::vector<uint8_t>& frame)>;

    static constexpr int32_t kMaxSlots = static_cast<int32_t>(WireLimits::MaxSlots);
    /// How far ahead of the last confirmed tick input is taken.
    static constexpr int32_t kMaxAheadTicks = 600;
    static constexpr size_t kMaxQueuedPayloads = 64;
    /// Ticks kept for the late joiner's and the rejoiner's replay (an hour at 60 per second).
    static constexpr size_t kMaxHistory = 60 * 60 * 60;

    explicit LockstepSession(Send send) : m_send(std::move(send)) {}

    /// Joins an actor of the room (again, after a rejoin: it keeps its slot). Sends the session's
    /// start and the confirmed history; false with `refusal` set when the actor may not join.
    bool Join(int32_t actorNr, const SessionJoinMsg& join, int64_t nowMs, std::string& refusal);
    /// The actor's connection went down or came back (a rejoin); an absent actor's slot is not present.
    void SetConnected(int32_t actorNr, bool connected);
    /// The actor left the room for good.
    void Remove(int32_t actorNr);

    void OnInput(int32_t actorNr, const InputMsg& input, int64_t nowMs);
    /// A command or join data for one of the actor's slots; false when refused.
    bool OnPayload(int32_t actorNr, const PayloadMsg& payload, bool isCommand);
    void OnChecksum(int32_t actorNr, const ChecksumMsg& checksum);
    void OnResync(int32_t actorNr, int32_t fromTick);

    /// Confirms every tick whose deadline has passed.
    void Advance(int64_t nowMs);

    [[nodiscard]] bool Started() const noexcept { return m_settings.has_value(); }
    [[nodiscard]] int32_t LastConfirmed() const noexcept { return m_lastConfirmed; }
    [[nodiscard]] int32_t SlotOf(int32_t actorNr) const;
    [[nodiscard]] const std::optional<SessionSettings>& Settings() const noexcept { return m_settings; }
    /// The relay's time at which tick `tick` is confirmed.
    [[nodiscard]] int64_t Deadline(int32_t tick) const;
    [[nodiscard]] uint64_t ChecksumErrors() const noexcept { return m_checksumErrors; }

private:
    struct Member {
        int32_t Slot = -1;
        bool Connected = true;
        int64_t LastHintMs = -1000000;
    };
    struct Queued {
        uint8_t Flags = 0;
        std::vector<uint8_t> Bytes;
    };
    struct Pending {
        std::array<bool, kMaxSlots> Has{};
        std::array<lockstep::PlayerTickInput, kMaxSlots> Inputs{};
    };
    void Confirm();
    void SendHistory(int32_t actorNr, int32_t fromTick);
    [[nodiscard]] bool Owns(int32_t actorNr, int32_t slot) const;
    [[nodiscard]] bool SlotPresent(int32_t slot) const;

    Send m_send;
    std::optional<SessionSettings> m_settings;
    int64_t m_startMs = 0;
    int32_t m_lastConfirmed = 0;
    int32_t m_nextSlot = 0;
    std::map<int32_t, Member> m_members;
    std::array<int32_t, kMaxSlots> m_slotOwner{};  // actor number, 0 for none
    std::array<lockstep::PlayerTickInput, kMaxSlots> m_last{};
    std::array<std::deque<Queued>, kMaxSlots> m_payloads;
    std::map<int32_t, Pending> m_pending;
    std::deque<std::vector<uint8_t>> m_history;  // the frames of the newest confirmed ticks, oldest first
    std::map<int32_t, std::map<int32_t, uint64_t>> m_checksums;
    int32_t m_lastReported = 0;
    uint64_t m_checksumErrors = 0;
};

}  // namespace relay::server
