/*
 * Keeps the actors of one room and tells the others when one comes, drops or goes, while driving
 * the room's lockstep session. An actor is active, then perhaps inactive after Leave, and from
 * there either active again through Rejoin or removed by Advance once its time is up. The session
 * knows only actor numbers; the room maps them to the current connection, so a rejoin needs no
 * change of slot. Advance has to be called regularly, as both removals and ticks depend on it.
 */
#include "servers/relay/RelayRoom.h"

#include <algorithm>

namespace relay::server {

// The session's hook captures this, so the room must stay at its address. The empty time counts
// from creation until somebody has joined.
RelayRoom::RelayRoom(const JoinOrCreateMsg& options, Send send, int64_t nowMs)
    : m_options(options),
      m_send(std::move(send)),
      m_session([this](int32_t actorNr, const std::vector<uint8_t>& frame) {
          // Frames for an inactive actor are dropped here, since it has no connection.
          const Actor* actor = Find(actorNr);
          if (actor && actor->Active) m_send(actor->Connection, frame);
      }),
      m_emptySinceMs(nowMs) {
    // A room must not outlive its players by more than a short while, whatever a client asked for.
    m_options.PlayerTtlMs = std::clamp(m_options.PlayerTtlMs, 0, kMaxTtlMs);
    // Negative times become 0, and a PlayerTtlMs of 0 makes every leave final.
    m_options.EmptyRoomTtlMs = std::clamp(m_options.EmptyRoomTtlMs, 0, kMaxTtlMs);
}

const RelayRoom::Actor* RelayRoom::Find(int32_t actorNr) const {
    auto it =
        std::find_if(m_actors.begin(), m_actors.end(), [&](const Actor& a) { return a.ActorNr == actorNr; });
    return it == m_actors.end() ? nullptr : &*it;
}

bool RelayRoom::HasActive() const {
    return std::any_of(m_actors.begin(), m_actors.end(), [](const Actor& a) { return a.Active; });
}

// All refusals come before the first change, so a refused join leaves the room as it was.
RelayRoom::Outcome RelayRoom::Join(uint64_t connection, const std::string& userId,
                                   const JoinOrCreateMsg& request, bool created, int64_t nowMs) {
    (void)nowMs;
    if (request.Plugins != m_options.Plugins)
        return {false, ErrorCode::PluginMismatch, "plug-in mismatch", 0};
    auto same =
        std::find_if(m_actors.begin(), m_actors.end(), [&](const Actor& a) { return a.UserId == userId; });
    if (same != m_actors.end()) {
        if (same->Active)
            return {false, ErrorCode::JoinFailedPeerAlreadyJoined, "user already in the room", 0};
        // A plain join here would give one user two actors.
        return {false, ErrorCode::JoinFailedFoundInactiveJoiner, "user is inactive in the room; rejoin", 0};
    }
    // A MaxPlayers of 0 sets no limit beyond the protocol's. Inactive actors hold their place:
    // with MaxPlayers 2, one active and one inactive actor fill the room.
    const size_t cap = m_options.MaxPlayers == 0
                           ? WireLimits::MaxActors
                           : std::min<size_t>(m_options.MaxPlayers, WireLimits::MaxActors);
    if (m_actors.size() >= cap) return {false, ErrorCode::GameFull, "game full", 0};
    Actor actor;
    // Numbers are not handed out again, so a newcomer never matches a leaver's slot in the
    // session.
    actor.ActorNr = m_nextActorNr++;
    actor.UserId = userId;
    actor.Connection = connection;
    m_actors.push_back(actor);
    // Has to precede SendJoined, which reports the master to the newcomer.
    if (m_master == 0) m_master = actor.ActorNr;
    SendJoined(actor, created);
    ActorJoinedMsg notice;
    notice.Actor = {actor.ActorNr, actor.UserId, false};
    Broadcast(EncodeFrame(notice), actor.ActorNr);
    return {true, 0, {}, actor.ActorNr};
}

RelayRoom::Outcome RelayRoom::Rejoin(uint64_t connection, const std::string& userId, int64_t nowMs) {
    auto it =
        std::find_if(m_actors.begin(), m_actors.end(), [&](const Actor& a) { return a.UserId == userId; });
    // The last moment still counts: with a PlayerTtlMs of 1000, an actor dropped at 5000 may
    // return at 6000 but not at 6001. Advance and Expired use the same limit.
    if (it == m_actors.end() || it->Active || nowMs - it->InactiveSinceMs > m_options.PlayerTtlMs)
        return {false, ErrorCode::JoinFailedWithRejoinerNotFound, "no inactive actor of this user", 0};
    it->Active = true;
    it->Connection = connection;
    if (m_master == 0) m_master = it->ActorNr;
    const Actor actor = *it;
    SendJoined(actor, false);
    ActorJoinedMsg notice;
    notice.Actor = {actor.ActorNr, actor.UserId, false};
    Broadcast(EncodeFrame(notice), actor.ActorNr);
    // Sends nothing by itself: the actor gets ticks again from the next one confirmed, and those
    // it missed only through the session's Join or OnResync.
    m_session.SetConnected(actor.ActorNr, true);
    return {true, 0, {}, actor.ActorNr};
}

void RelayRoom::SendJoined(const Actor& actor, bool created) {
    JoinedMsg joined;
    joined.Name = m_options.Name;
    joined.ActorNr = actor.ActorNr;
    joined.Created = created;
    joined.MasterActorNr = m_master;
    joined.MaxPlayers = m_options.MaxPlayers;
    joined.PlayerTtlMs = m_options.PlayerTtlMs;
    joined.EmptyRoomTtlMs = m_options.EmptyRoomTtlMs;
    for (const Actor& a : m_actors)
        joined.Actors.push_back({a.ActorNr, a.UserId, !a.Active});
    joined.Properties = m_options.Properties;
    m_send(actor.Connection, EncodeFrame(joined));
}

// An exceptActorNr of 0 leaves nobody out, as ChooseMaster uses it.
void RelayRoom::Broadcast(const std::vector<uint8_t>& frame, int32_t exceptActorNr) {
    for (const Actor& a : m_actors)
        if (a.Active && a.ActorNr != exceptActorNr) m_send(a.Connection, frame);
}

void RelayRoom::Leave(int32_t actorNr, bool becomeInactive, int64_t nowMs) {
    auto it =
        std::find_if(m_actors.begin(), m_actors.end(), [&](const Actor& a) { return a.ActorNr == actorNr; });
    // Ignoring an inactive actor keeps a second call from extending its time to return.
    if (it == m_actors.end() || !it->Active) return;
    if (becomeInactive && m_options.PlayerTtlMs > 0) {
        it->Active = false;
        it->InactiveSinceMs = nowMs;
        it->Connection = 0;
        m_session.SetConnected(actorNr, false);
        ActorLeftMsg notice;
        notice.ActorNr = actorNr;
        notice.Inactive = true;
        Broadcast(EncodeFrame(notice), actorNr);
    } else {
        // This erases the element, so `it` must not be used afterwards.
        Remove(static_cast<size_t>(it - m_actors.begin()));
    }
    // Runs after the actor is inactive or gone, so it cannot be chosen again.
    if (m_master == actorNr) ChooseMaster();
    if (!HasActive()) m_emptySinceMs = nowMs;
}

// Also reached from Advance, where the others already had a notice with Inactive true and now get
// the final one.
void RelayRoom::Remove(size_t index) {
    const int32_t actorNr = m_actors[index].ActorNr;
    m_actors.erase(m_actors.begin() + static_cast<std::ptrdiff_t>(index));
    m_session.Remove(actorNr);
    ActorLeftMsg notice;
    notice.ActorNr = actorNr;
    notice.Inactive = false;
    Broadcast(EncodeFrame(notice), actorNr);
}

// Takes the active actor that joined first, as a rejoin keeps its place in the list: if 1 has left
// and 2 is inactive, 3 becomes master. With nobody active it stays 0 and the next to join or
// rejoin takes it.
void RelayRoom::ChooseMaster() {
    m_master = 0;
    for (const Actor& a : m_actors)
        if (a.Active) {
            m_master = a.ActorNr;
            break;
        }
    if (m_master == 0) return;
    MasterChangedMsg changed;
    changed.ActorNr = m_master;
    Broadcast(EncodeFrame(changed), 0);
}

void RelayRoom::Advance(int64_t nowMs) {
    // Goes backwards because Remove shifts the later elements down. No new master is needed, since
    // Leave passed that role on when the actor went inactive.
    for (size_t i = m_actors.size(); i-- > 0;)
        if (!m_actors[i].Active && nowMs - m_actors[i].InactiveSinceMs > m_options.PlayerTtlMs) Remove(i);
    m_session.Advance(nowMs);
}

bool RelayRoom::Expired(int64_t nowMs) const {
    if (HasActive()) return false;
    const bool mayReturn = std::any_of(m_actors.begin(), m_actors.end(), [&](const Actor& a) {
        return nowMs - a.InactiveSinceMs <= m_options.PlayerTtlMs;
    });
    // Both waits must be over: with a PlayerTtlMs of 10000 and an EmptyRoomTtlMs of 5000, a room
    // whose last actor dropped at 0 expires at 10001. The two run side by side and are not added.
    return !mayReturn && nowMs - m_emptySinceMs >= m_options.EmptyRoomTtlMs;
}

}  // namespace relay::server
