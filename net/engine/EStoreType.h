/*
 * Numbers the store editions and lists their names for the JSON converter, which reads either form
 * and writes the number, 3 for Steam.
 */
#pragma once
// The store edition of a client build (sent at login).

#include <array>
#include <cstdint>
#include <string_view>

#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetworkCommon {

enum class EStoreType : int32_t {
    None = 0,
    AOS = 1,
    IOS = 2,
    Steam = 3,
    Pelta = 4,
    OneStore = 5,
    WebGL = 6,
    Max = 7
};

template <>
struct EnumInfo<EStoreType> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.EStoreType";
    // Searched by name only: a number read from JSON is converted without a look at this table,
    // and so needs no row.
    static constexpr std::array<EnumMember<EStoreType>, 8> Members{{
        {EStoreType::None, "None"},
        {EStoreType::AOS, "AOS"},
        {EStoreType::IOS, "IOS"},
        {EStoreType::Steam, "Steam"},
        {EStoreType::Pelta, "Pelta"},
        {EStoreType::OneStore, "OneStore"},
        {EStoreType::WebGL, "WebGL"},
        {EStoreType::Max, "Max"},
    }};
};

}  // namespace VRAX::Engine::NetworkCommon
