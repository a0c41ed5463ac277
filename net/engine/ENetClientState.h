/*
 * Numbers the stages of the client's connection and supplies the name table that the JSON
 * converter searches. With the EnumInfo specialisation present, a state in JSON may be given by
 * member name or by number, and it is written as its number, so Offline goes out as 4.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetClient {

/// Where the client's connection stands. FirstConnect covers the handshake on an open socket, whether
/// the connection is new or a reconnection.
enum class ENetClientState : std::int32_t {
    None = 0,
    FirstConnecting = 1,
    FirstConnect = 2,
    Connected = 3,
    Offline = 4,
    ReConnecting = 5,
    Rejected = 6,
    Closing = 7,
    Closed = 8,
};

}  // namespace VRAX::Engine::NetClient

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetClient::ENetClientState> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetClient.ENetClientState";
    // Names are compared exactly, so the capital C of ReConnecting matters. The size is written
    // out: a tenth state needs its own row and a size of 10.
    static constexpr std::array<EnumMember<VRAX::Engine::NetClient::ENetClientState>, 9> Members{{
        {VRAX::Engine::NetClient::ENetClientState::None, "None"},
        {VRAX::Engine::NetClient::ENetClientState::FirstConnecting, "FirstConnecting"},
        {VRAX::Engine::NetClient::ENetClientState::FirstConnect, "FirstConnect"},
        {VRAX::Engine::NetClient::ENetClientState::Connected, "Connected"},
        {VRAX::Engine::NetClient::ENetClientState::Offline, "Offline"},
        {VRAX::Engine::NetClient::ENetClientState::ReConnecting, "ReConnecting"},
        {VRAX::Engine::NetClient::ENetClientState::Rejected, "Rejected"},
        {VRAX::Engine::NetClient::ENetClientState::Closing, "Closing"},
        {VRAX::Engine::NetClient::ENetClientState::Closed, "Closed"},
    }};
};
