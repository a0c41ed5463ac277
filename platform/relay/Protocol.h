#pragma once
// The relay's wire protocol, shared by the client layer and servers/relay. PROTOCOL.md beside this
// file describes the frames, every message and the server's rules. A frame is a 32-bit length (of
// what follows), a 16-bit message type and the message's fields, all little-endian.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/TickInput.h"
#include "platform/relay/WireStream.h"

namespace relay {

/// Caps on what a peer may send; a frame or a field above its cap is refused.
struct WireLimits {
    static constexpr uint32_t MaxFrame = 64 * 1024;
    static constexpr size_t MaxName = 64;
    static constexpr size_t MaxText = 256;
    static constexpr size_t MaxRegions = 32;
    static constexpr size_t MaxPlugins = 4;
    static constexpr size_t MaxProperties = 16;
    static constexpr size_t MaxActors = 64;
    static constexpr size_t MaxSlots = 48;
    static constexpr size_t MaxPayload = 1024;
    static constexpr size_t MaxConfig = 4096;
};

enum class MessageType : uint16_t {
    Hello = 1,
    RegionList = 2,
    Auth = 3,
    AuthOk = 4,
    JoinOrCreate = 5,
    Joined = 6,
    JoinFailed = 7,
    Rejoin = 8,
    Leave = 9,
    ActorJoined = 10,
    ActorLeft = 11,
    MasterChanged = 12,
    Ping = 13,
    Pong = 14,
    Disconnect = 15,
    SessionJoin = 20,
    SessionStart = 21,
    Input = 22,
    Command = 23,
    PlayerData = 24,
    TickConfirmed = 25,
    TimeHint = 26,
    Checksum = 27,
    ChecksumError = 28,
    Resync = 29,
    PluginDisconnect = 30,
};

/// Why a connection ended, as the client reports it.
enum class DisconnectCause : uint8_t {
    None = 0,
    ExceptionOnConnect = 1,  // the address could not be reached or did not answer in time
    ServerTimeout = 2,       // the server went silent or its connection broke
    ClientTimeout = 3,       // the server heard nothing from this client in time
    DisconnectByServerLogic = 4,
    InvalidAuthentication = 5,  // wrong application version or user id
    InvalidRegion = 6,          // the region is unknown or switched off
    MaxCcuReached = 7,          // the region holds as many connections as it takes
    OperationNotAllowedInCurrentState = 8,
    DisconnectByClientLogic = 9,
};
[[nodiscard]] std::string_view DisconnectCauseName(DisconnectCause cause) noexcept;

/// Codes of a refused join.
struct ErrorCode {
    static constexpr int16_t GameFull = 32765;
    static constexpr int16_t GameClosed = 32764;
    static constexpr int16_t GameDoesNotExist = 32758;
    static constexpr int16_t JoinFailedPeerAlreadyJoined = 32750;
    static constexpr int16_t JoinFailedFoundInactiveJoiner = 32749;
    static constexpr int16_t JoinFailedWithRejoinerNotFound = 32748;
    static constexpr int16_t PluginMismatch = 32751;
    static constexpr int16_t InvalidOperation = -2;
};

struct PropertyValue {
    enum class Kind : uint8_t { Bool = 0, Int = 1, Text = 2 };
    Kind ValueKind = Kind::Bool;
    bool BoolValue = false;
    int32_t IntValue = 0;
    std::string TextValue;

    static PropertyValue Of(bool v) { return {Kind::Bool, v, 0, {}}; }
    static PropertyValue Of(int32_t v) { return {Kind::Int, false, v, {}}; }
    static PropertyValue Of(std::string v) { return {Kind::Text, false, 0, std::move(v)}; }
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};
struct RoomProperty {
    std::string Key;
    PropertyValue Value;
    friend bool operator==(const RoomProperty&, const RoomProperty&) = default;
};

struct RegionInfo {
    std::string Code;
    std::string Host;
    uint16_t Port = 0;      // the region's master server (TCP)
    uint16_t PingPort = 0;  // its echo (UDP)
    friend bool operator==(const RegionInfo&, const RegionInfo&) = default;
};

struct ActorInfo {
    int32_t ActorNr = 0;
    std::string UserId;
    bool Inactive = false;
    friend bool operator==(const ActorInfo&, const ActorInfo&) = default;
};

// --- Name server

struct HelloMsg {
    static constexpr MessageType kType = MessageType::Hello;
    std::string AppVersion;
    template <class S>
    void Serialize(S& s) {
        s.Text(AppVersion, WireLimits::MaxName);
    }
};

struct RegionListMsg {
    static constexpr MessageType kType = MessageType::RegionList;
    std::vector<RegionInfo> Regions;
    template <class S>
    void Serialize(S& s) {
        s.List(Regions, WireLimits::MaxRegions, [](auto& st, RegionInfo& r) {
            st.Text(r.Code, WireLimits::MaxName);
            st.Text(r.Host, WireLimits::MaxText);
            st.Value(r.Port);
            st.Value(r.PingPort);
        });
    }
};

// --- Master and room

struct AuthMsg {
    static constexpr MessageType kType = MessageType::Auth;
    std::string AppVersion;
    std::string Region;
    std::string UserId;
    template <class S>
    void Serialize(S& s) {
        s.Text(AppVersion, WireLimits::MaxName);
        s.Text(Region, WireLimits::MaxName);
        s.Text(UserId, WireLimits::MaxName);
    }
};

struct AuthOkMsg {
    static constexpr MessageType kType = MessageType::AuthOk;
    int64_t ServerTimeMs = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(ServerTimeMs);
    }
};

struct JoinOrCreateMsg {
    static constexpr MessageType kType = MessageType::JoinOrCreate;
    std::string Name;
    bool IsVisible = true;
    uint8_t MaxPlayers = 0;
    std::vector<std::string> Plugins;
    int32_t PlayerTtlMs = 0;
    int32_t EmptyRoomTtlMs = 0;
    std::vector<RoomProperty> Properties;
    template <class S>
    void Serialize(S& s) {
        s.Text(Name, WireLimits::MaxName);
        s.Bool(IsVisible);
        s.Value(MaxPlayers);
        s.List(Plugins, WireLimits::MaxPlugins,
               [](auto& st, std::string& p) { st.Text(p, WireLimits::MaxName); });
        s.Value(PlayerTtlMs);
        s.Value(EmptyRoomTtlMs);
        SerializeProperties(s, Properties);
    }
    template <class S>
    static void SerializeProperties(S& s, std::vector<RoomProperty>& list) {
        s.List(list, WireLimits::MaxProperties, [](auto& st, RoomProperty& p) {
            st.Text(p.Key, WireLimits::MaxName);
            uint8_t kind = static_cast<uint8_t>(p.Value.ValueKind);
            st.Value(kind);
            p.Value.ValueKind = static_cast<PropertyValue::Kind>(kind);
            if (kind == 0)
                st.Bool(p.Value.BoolValue);
            else if (kind == 1)
                st.Value(p.Value.IntValue);
            else
                st.Text(p.Value.TextValue, WireLimits::MaxText);
        });
    }
};

struct JoinedMsg {
    static constexpr MessageType kType = MessageType::Joined;
    std::string Name;
    int32_t ActorNr = 0;
    bool Created = false;
    int32_t MasterActorNr = 0;
    uint8_t MaxPlayers = 0;
    int32_t PlayerTtlMs = 0;
    int32_t EmptyRoomTtlMs = 0;
    std::vector<ActorInfo> Actors;
    std::vector<RoomProperty> Properties;
    template <class S>
    void Serialize(S& s) {
        s.Text(Name, WireLimits::MaxName);
        s.Value(ActorNr);
        s.Bool(Created);
        s.Value(MasterActorNr);
        s.Value(MaxPlayers);
        s.Value(PlayerTtlMs);
        s.Value(EmptyRoomTtlMs);
        s.List(Actors, WireLimits::MaxActors, [](auto& st, ActorInfo& a) {
            st.Value(a.ActorNr);
            st.Text(a.UserId, WireLimits::MaxName);
            st.Bool(a.Inactive);
        });
        JoinOrCreateMsg::SerializeProperties(s, Properties);
    }
};

struct JoinFailedMsg {
    static constexpr MessageType kType = MessageType::JoinFailed;
    int16_t Code = 0;
    std::string Message;
    template <class S>
    void Serialize(S& s) {
        s.Value(Code);
        s.Text(Message, WireLimits::MaxText);
    }
};

struct RejoinMsg {
    static constexpr MessageType kType = MessageType::Rejoin;
    std::string Name;
    template <class S>
    void Serialize(S& s) {
        s.Text(Name, WireLimits::MaxName);
    }
};

struct LeaveMsg {
    static constexpr MessageType kType = MessageType::Leave;
    bool BecomeInactive = false;
    template <class S>
    void Serialize(S& s) {
        s.Bool(BecomeInactive);
    }
};

struct ActorJoinedMsg {
    static constexpr MessageType kType = MessageType::ActorJoined;
    ActorInfo Actor;
    template <class S>
    void Serialize(S& s) {
        s.Value(Actor.ActorNr);
        s.Text(Actor.UserId, WireLimits::MaxName);
        s.Bool(Actor.Inactive);
    }
};

struct ActorLeftMsg {
    static constexpr MessageType kType = MessageType::ActorLeft;
    int32_t ActorNr = 0;
    bool Inactive = false;
    template <class S>
    void Serialize(S& s) {
        s.Value(ActorNr);
        s.Bool(Inactive);
    }
};

struct MasterChangedMsg {
    static constexpr MessageType kType = MessageType::MasterChanged;
    int32_t ActorNr = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(ActorNr);
    }
};

struct PingMsg {
    static constexpr MessageType kType = MessageType::Ping;
    int64_t ClientTimeMs = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(ClientTimeMs);
    }
};

struct PongMsg {
    static constexpr MessageType kType = MessageType::Pong;
    int64_t ClientTimeMs = 0;
    int64_t ServerTimeMs = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(ClientTimeMs);
        s.Value(ServerTimeMs);
    }
};

struct DisconnectMsg {
    static constexpr MessageType kType = MessageType::Disconnect;
    DisconnectCause Cause = DisconnectCause::None;
    template <class S>
    void Serialize(S& s) {
        uint8_t raw = static_cast<uint8_t>(Cause);
        s.Value(raw);
        Cause = static_cast<DisconnectCause>(raw);
    }
};

// --- The lockstep session inside a room

/// What the first joiner fixes for the whole session; a later joiner must bring the same.
struct SessionSettings {
    int32_t TickRate = 60;
    int32_t InputDelay = 2;
    int32_t ChecksumInterval = 60;
    int32_t PlayerCount = 16;
    uint64_t SettingsHash = 0;
    uint32_t SimulationVersion = 0;
    std::vector<uint8_t> RuntimeConfig;
    friend bool operator==(const SessionSettings&, const SessionSettings&) = default;
    template <class S>
    void Serialize(S& s) {
        s.Value(TickRate);
        s.Value(InputDelay);
        s.Value(ChecksumInterval);
        s.Value(PlayerCount);
        s.Value(SettingsHash);
        s.Value(SimulationVersion);
        s.Bytes(RuntimeConfig, WireLimits::MaxConfig);
    }
};

struct SessionJoinMsg {
    static constexpr MessageType kType = MessageType::SessionJoin;
    std::string ClientId;
    uint8_t LocalPlayerCount = 1;
    SessionSettings Settings;
    template <class S>
    void Serialize(S& s) {
        s.Text(ClientId, WireLimits::MaxName);
        s.Value(LocalPlayerCount);
        Settings.Serialize(s);
    }
};

struct SessionStartMsg {
    static constexpr MessageType kType = MessageType::SessionStart;
    int32_t Slot = -1;              // -1: a spectator
    int64_t SessionStartMs = 0;     // the relay's clock at tick 0
    int64_t ServerTimeMs = 0;       // the relay's clock when this was sent
    int32_t LastConfirmedTick = 0;  // the history replayed after this message ends here
    SessionSettings Settings;
    template <class S>
    void Serialize(S& s) {
        s.Value(Slot);
        s.Value(SessionStartMs);
        s.Value(ServerTimeMs);
        s.Value(LastConfirmedTick);
        Settings.Serialize(s);
    }
};

struct InputMsg {
    static constexpr MessageType kType = MessageType::Input;
    int32_t Tick = 0;
    uint8_t Slot = 0;
    uint8_t Flags = 0;
    uint64_t Word = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(Tick);
        s.Value(Slot);
        s.Value(Flags);
        s.Value(Word);
    }
};

/// A command (`Command`) or join data (`PlayerData`) for one of the sender's slots.
struct PayloadMsg {
    uint8_t Slot = 0;
    std::vector<uint8_t> Bytes;
    template <class S>
    void Serialize(S& s) {
        s.Value(Slot);
        s.Bytes(Bytes, WireLimits::MaxPayload);
    }
};
struct CommandMsg : PayloadMsg {
    static constexpr MessageType kType = MessageType::Command;
};
struct PlayerDataMsg : PayloadMsg {
    static constexpr MessageType kType = MessageType::PlayerData;
};

struct TickConfirmedMsg {
    static constexpr MessageType kType = MessageType::TickConfirmed;
    int32_t Tick = 0;
    std::vector<lockstep::PlayerTickInput> Slots;  // flags from lockstep::InputFlags
    template <class S>
    void Serialize(S& s) {
        s.Value(Tick);
        s.List(Slots, WireLimits::MaxSlots, [](auto& st, lockstep::PlayerTickInput& in) {
            st.Value(in.Flags);
            st.Value(in.Input);
            st.Bytes(in.Payload, WireLimits::MaxPayload);
        });
    }
};

struct TimeHintMsg {
    static constexpr MessageType kType = MessageType::TimeHint;
    int32_t LateByTicks = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(LateByTicks);
    }
};

struct ChecksumMsg {
    static constexpr MessageType kType = MessageType::Checksum;
    int32_t Tick = 0;
    uint64_t Value = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(Tick);
        s.Value(Value);
    }
};

struct ChecksumErrorMsg {
    static constexpr MessageType kType = MessageType::ChecksumError;
    int32_t Tick = 0;
    template <class S>
    void Serialize(S& s) {
        s.Value(Tick);
    }
};

struct ResyncMsg {
    static constexpr MessageType kType = MessageType::Resync;
    int32_t FromTick = 1;
    template <class S>
    void Serialize(S& s) {
        s.Value(FromTick);
    }
};

struct PluginDisconnectMsg {
    static constexpr MessageType kType = MessageType::PluginDisconnect;
    std::string Reason;
    template <class S>
    void Serialize(S& s) {
        s.Text(Reason, WireLimits::MaxText);
    }
};

/// A whole frame: length, type and the message's fields. Empty when a field is above its cap.
template <class M>
[[nodiscard]] std::vector<uint8_t> EncodeFrame(const M& message) {
    WireWriter w;
    uint32_t length = 0;
    w.Value(length);
    w.Value(static_cast<uint16_t>(M::kType));
    const_cast<M&>(message).Serialize(w);
    if (w.Error() || w.Data().size() - 4 > WireLimits::MaxFrame) return {};
    std::vector<uint8_t>& bytes = w.Data();
    length = static_cast<uint32_t>(bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return std::move(bytes);
}

/// Reads a message's fields from a frame's body; false (and `out` unchanged) unless the body holds
/// exactly one well-formed message.
template <class M>
[[nodiscard]] bool DecodeBody(std::span<const uint8_t> body, M& out) {
    WireReader r(body);
    M message{};
    message.Serialize(r);
    if (!r.Complete()) return false;
    out = std::move(message);
    return true;
}

/// Splits a byte stream into frames. A declared length above the cap (or below the type's two
/// bytes) is a protocol error that sticks; the connection is then closed.
class FrameReader {
public:
    struct Frame {
        MessageType Type{};
        std::vector<uint8_t> Body;
    };
    void Append(std::span<const uint8_t> bytes);
    /// The next complete frame; false when none is complete or after an error.
    [[nodiscard]] bool Next(Frame& out);
    [[nodiscard]] bool Error() const noexcept { return m_error; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
    bool m_error = false;
};

}  // namespace relay
