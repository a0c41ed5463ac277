/*
 * Turns the inputs of many actors into one stream of confirmed ticks. OnInput and OnPayload only
 * store what arrives; Advance calls Confirm for each due tick, which merges that store into a
 * frame, sends it and appends the same bytes to the history. Join and OnResync replay that
 * history, so a late actor reads exactly what the others read. An accepted Join has to come first,
 * since without settings nobody owns a slot and no tick falls due.
 */
#include "servers/relay/LockstepSession.h"

#include <algorithm>

namespace relay::server {

namespace {

// Least time between two hints to one member, so a stream of late inputs does not bring a hint for
// each.
constexpr int32_t kHintIntervalMs = 250;

// A TickRate of at least 1 keeps Deadline from dividing by zero, and the PlayerCount limit keeps
// slot numbers inside the arrays of kMaxSlots.
bool Valid(const SessionSettings& s, std::string& refusal) {
    if (s.TickRate < 1 || s.TickRate > 1000 || s.InputDelay < 0 || s.InputDelay > 60 ||
        s.ChecksumInterval < 0 || s.ChecksumInterval > 3600 || s.PlayerCount < 1 ||
        s.PlayerCount > LockstepSession::kMaxSlots) {
        refusal = "invalid session settings";
        return false;
    }
    return true;
}

}  // namespace

// Multiplies before dividing, so rounding never adds up: at 60 ticks per second, ticks 1, 2 and 3
// fall 16, 33 and 50 ms after the start, and tick 60 at exactly 1000.
int64_t LockstepSession::Deadline(int32_t tick) const {
    if (!m_settings) return 0;
    return m_startMs + static_cast<int64_t>(tick) * 1000 / m_settings->TickRate;
}

// Gives -1 both for an actor that never joined the session and for a spectator.
int32_t LockstepSession::SlotOf(int32_t actorNr) const {
    auto it = m_members.find(actorNr);
    return it == m_members.end() ? -1 : it->second.Slot;
}

bool LockstepSession::Owns(int32_t actorNr, int32_t slot) const {
    return m_settings && slot >= 0 && slot < m_settings->PlayerCount &&
           m_slotOwner[static_cast<size_t>(slot)] == actorNr;
}

// Does no range check: the slot must be below kMaxSlots.
bool LockstepSession::SlotPresent(int32_t slot) const {
    const int32_t owner = m_slotOwner[static_cast<size_t>(slot)];
    if (owner == 0) return false;
    auto it = m_members.find(owner);
    return it != m_members.end() && it->second.Connected;
}

bool LockstepSession::Join(int32_t actorNr, const SessionJoinMsg& join, int64_t nowMs, std::string& refusal) {
    if (join.LocalPlayerCount > 1) {
        refusal = "at most one local player";
        return false;
    }
    // The first valid join also starts the clock, so ticks fall due from then on whether or not
    // the other slots are filled. Refused settings leave the session unstarted.
    if (!m_settings) {
        if (!Valid(join.Settings, refusal)) return false;
        m_settings = join.Settings;
        m_startMs = nowMs;
    } else if (!(*m_settings == join.Settings)) {
        refusal = "config mismatch";
        return false;
    }
    auto it = m_members.find(actorNr);
    if (it == m_members.end()) {
        Member member;
        if (join.LocalPlayerCount == 1) {
            // m_nextSlot never goes down: with a PlayerCount of 2, a third player is refused even
            // after one of the first two has left.
            if (m_nextSlot >= m_settings->PlayerCount) {
                refusal = "session full";
                return false;
            }
            member.Slot = m_nextSlot++;
            m_slotOwner[static_cast<size_t>(member.Slot)] = actorNr;
        }
        it = m_members.emplace(actorNr, member).first;
    }
    it->second.Connected = true;
    SessionStartMsg start;
    start.Slot = it->second.Slot;
    start.SessionStartMs = m_startMs;
    start.ServerTimeMs = nowMs;
    start.LastConfirmedTick = m_lastConfirmed;
    start.Settings = *m_settings;
    m_send(actorNr, EncodeFrame(start));
    // Follows the start frame, which carries the settings and the last confirmed tick. SendHistory
    // raises the 1 to the oldest tick still kept.
    SendHistory(actorNr, 1);
    return true;
}

void LockstepSession::SetConnected(int32_t actorNr, bool connected) {
    auto it = m_members.find(actorNr);
    if (it != m_members.end()) it->second.Connected = connected;
}

void LockstepSession::Remove(int32_t actorNr) {
    // The slot stays the leaver's, so a later joiner never takes over a player of the match.
    auto it = m_members.find(actorNr);
    if (it != m_members.end()) it->second.Connected = false;
}

void LockstepSession::OnInput(int32_t actorNr, const InputMsg& input, int64_t nowMs) {
    if (!Owns(actorNr, input.Slot)) return;
    // Owns has passed, so the member exists and this lookup adds none.
    Member& member = m_members[actorNr];
    if (input.Tick <= m_lastConfirmed) {
        // Final ticks never change: the input is dropped and the sender told to run further ahead.
        if (nowMs - member.LastHintMs >= kHintIntervalMs) {
            member.LastHintMs = nowMs;
            TimeHintMsg hint;
            // Counts up to the first tick still open: with tick 100 confirmed, an input for 98 is
            // 3 ticks late, as 101 was the earliest it could have reached.
            hint.LateByTicks = m_lastConfirmed - input.Tick + 1;
            m_send(actorNr, EncodeFrame(hint));
        }
        return;
    }
    // Bounds m_pending, which holds at most kMaxAheadTicks ticks.
    if (input.Tick > m_lastConfirmed + kMaxAheadTicks) return;
    Pending& pending = m_pending[input.Tick];
    const auto slot = static_cast<size_t>(input.Slot);
    if (pending.Has[slot]) return;  // the first input for a tick holds
    pending.Has[slot] = true;
    // The mask stops a client from setting the command or not-present flag, which Confirm sets
    // itself.
    pending.Inputs[slot] = lockstep::PlayerTickInput{
        input.Word, static_cast<uint8_t>(input.Flags & lockstep::InputFlags::Repeatable), {}};
}

// Commands wait in order of arrival, while at most one piece of join data waits per slot.
bool LockstepSession::OnPayload(int32_t actorNr, const PayloadMsg& payload, bool isCommand) {
    if (!Owns(actorNr, payload.Slot) || payload.Bytes.empty()) return false;
    auto& queue = m_payloads[payload.Slot];
    if (isCommand) {
        if (queue.size() >= kMaxQueuedPayloads) return false;
        queue.push_back({lockstep::InputFlags::Command, payload.Bytes});
        return true;
    }
    std::vector<uint8_t> data = payload.Bytes;
    // Appends the actor number lowest byte first: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(actorNr) >> (8 * i)));
    // Join data not yet sent out is replaced by the newer one.
    auto queued = std::find_if(queue.begin(), queue.end(), [](const Queued& q) { return q.Flags == 0; });
    // The newer data takes the old one's place in the queue, so this works on a full queue too.
    if (queued != queue.end()) {
        queued->Bytes = std::move(data);
        return true;
    }
    if (queue.size() >= kMaxQueuedPayloads) return false;
    queue.push_back({0, std::move(data)});
    return true;
}

void LockstepSession::OnChecksum(int32_t actorNr, const ChecksumMsg& checksum) {
    if (!m_members.contains(actorNr) || checksum.Tick < 1 || checksum.Tick > m_lastConfirmed ||
        checksum.Tick <= m_lastReported || checksum.Tick + 3600 < m_lastConfirmed)
        return;
    auto& byActor = m_checksums[checksum.Tick];
    byActor[actorNr] = checksum.Value;
    // Comparing with the first entry is enough: if all equal it, they equal each other.
    const bool differ = std::any_of(byActor.begin(), byActor.end(), [&](const auto& entry) {
        return entry.second != byActor.begin()->second;
    });
    if (differ) {
        ++m_checksumErrors;
        // Later checksums for this tick or an earlier one are now ignored, so a tick is reported
        // once.
        m_lastReported = checksum.Tick;
        ChecksumErrorMsg error;
        error.Tick = checksum.Tick;
        const std::vector<uint8_t> frame = EncodeFrame(error);
        for (const auto& [nr, member] : m_members)
            if (member.Connected) m_send(nr, frame);
    }
    // Matches the age limit at the top: with tick 5000 confirmed, 1400 is still taken and kept,
    // 1399 is not.
    m_checksums.erase(m_checksums.begin(), m_checksums.lower_bound(m_lastConfirmed - 3600));
}

void LockstepSession::OnResync(int32_t actorNr, int32_t fromTick) {
    if (m_members.contains(actorNr)) SendHistory(actorNr, fromTick);
}

void LockstepSession::SendHistory(int32_t actorNr, int32_t fromTick) {
    // The history has no gaps and ends at m_lastConfirmed: 100 frames ending at tick 300 start at
    // 201, which is index 0. With no tick confirmed this gives 1 and the loop sends nothing.
    const int32_t oldest = m_lastConfirmed - static_cast<int32_t>(m_history.size()) + 1;
    for (int32_t t = std::max(fromTick, oldest); t <= m_lastConfirmed; ++t)
        m_send(actorNr, m_history[static_cast<size_t>(t - oldest)]);
}

void LockstepSession::Advance(int64_t nowMs) {
    if (!m_settings) return;
    // Catches up after a late call, one tick per round; each Confirm moves the next deadline on.
    while (nowMs >= Deadline(m_lastConfirmed + 1))
        Confirm();
}

void LockstepSession::Confirm() {
    const int32_t tick = m_lastConfirmed + 1;
    TickConfirmedMsg confirmed;
    confirmed.Tick = tick;
    confirmed.Slots.resize(static_cast<size_t>(m_settings->PlayerCount));
    auto pending = m_pending.find(tick);
    for (int32_t s = 0; s < m_settings->PlayerCount; ++s) {
        const auto slot = static_cast<size_t>(s);
        lockstep::PlayerTickInput& out = confirmed.Slots[slot];
        if (!SlotPresent(s)) {
            // This also overwrites m_last below, so input held before a drop is not repeated after
            // the return.
            out.Flags = lockstep::InputFlags::PlayerNotPresent;
            m_payloads[slot].clear();
        } else if (pending != m_pending.end() && pending->second.Has[slot]) {
            out = pending->second.Inputs[slot];
        } else if (m_last[slot].Flags & lockstep::InputFlags::Repeatable) {
            out = lockstep::PlayerTickInput{m_last[slot].Input, lockstep::InputFlags::Repeatable, {}};
        }
        // Saved before a payload is attached, so m_last holds the plain input only.
        m_last[slot] = out;
        if (!m_payloads[slot].empty()) {
            out.Flags = static_cast<uint8_t>(out.Flags | m_payloads[slot].front().Flags);
            out.Payload = std::move(m_payloads[slot].front().Bytes);
            m_payloads[slot].pop_front();
        }
    }
    // Drops this tick's entry as well; from here on OnInput treats input for it as late.
    m_pending.erase(m_pending.begin(), m_pending.upper_bound(tick));
    m_lastConfirmed = tick;
    std::vector<uint8_t> frame = EncodeFrame(confirmed);
    for (const auto& [nr, member] : m_members)
        if (member.Connected) m_send(nr, frame);
    if (m_history.size() >= kMaxHistory) m_history.pop_front();
    m_history.push_back(std::move(frame));
}

}  // namespace relay::server
