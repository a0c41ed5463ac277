#pragma once
// One room of a region: its actors in join order, the master client, the times to live and the
// lockstep session. Pure logic like the session: time comes in as an argument and frames leave
// through the send hook, addressed to a connection.
//
// Rules:
// - a join is refused when the room's plug-ins differ from the request's, when the user is already
//   in the room (active: already joined; inactive: it must rejoin) or when the room is full (active
//   and inactive actors count);
// - a lost connection or a leave that asks for it makes the actor inactive while the room's player
//   time to live runs (without one, the actor is removed at once); a rejoin within it keeps the
//   actor number and the session slot; after it the actor is removed;
// - the master client is the active actor with the lowest number; it changes when the master goes;
// - a room without active actors is destroyed once its empty-room time to live has passed and no
//   inactive actor may still come back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/relay/Protocol.h"
#include "servers/relay/LockstepSession.h"

namespace relay::server {

class RelayRoom {
public:
    /// The longest time a room keeps an inactive player or stays empty (its options are clamped).
    static constexpr int32_t kMaxTtlMs = 60'000;

    using Send = std::function<void(uint64_t connection, const std::vector<uint8_t>& frame)>;

    struct Actor {
        int32_t ActorNr = 0;
        std::string UserId;
        bool Active = true;
        int64_t InactiveSinceMs = 0;
        uint64_t Connection = 0;
    };
    struct Outcome {
        bool Ok = false;
        int16_t Code = 0;
        std::string Message;
        int32_t ActorNr = 0;
    };

    RelayRoom(const JoinOrCreateMsg& options, Send send, int64_t nowMs);

    /// Adds the user as a new actor and sends the join answer and the other actors' notices.
    Outcome Join(uint64_t connection, const std::string& userId, const JoinOrCreateMsg& request, bool created,
                 int64_t nowMs);
    /// Brings an inactive actor back within its time to live.
    Outcome Rejoin(uint64_t connection, const std::string& userId, int64_t nowMs);
    /// The actor leaves (inactive when asked and the room keeps players), or its connection broke.
    void Leave(int32_t actorNr, bool becomeInactive, int64_t nowMs);
    /// Time to live of inactive actors, then the session's ticks.
    void Advance(int64_t nowMs);
    [[nodiscard]] bool Expired(int64_t nowMs) const;

    [[nodiscard]] LockstepSession& Session() noexcept { return m_session; }
    [[nodiscard]] const std::string& Name() const noexcept { return m_options.Name; }
    [[nodiscard]] int32_t MasterActorNr() const noexcept { return m_master; }
    [[nodiscard]] const std::vector<Actor>& Actors() const noexcept { return m_actors; }
    [[nodiscard]] const Actor* Find(int32_t actorNr) const;

private:
    void SendJoined(const Actor& actor, bool created);
    void Broadcast(const std::vector<uint8_t>& frame, int32_t exceptActorNr);
    void Remove(size_t index);
    void ChooseMaster();
    [[nodiscard]] bool HasActive() const;

    JoinOrCreateMsg m_options;
    Send m_send;
    LockstepSession m_session;
    std::vector<Actor> m_actors;
    int32_t m_nextActorNr = 1;
    int32_t m_master = 0;
    int64_t m_emptySinceMs = 0;
};

}  // namespace relay::server
