/*
 * Numbers the server groups and pairs each with its name, so that JSON can give a group as text or
 * number; it is written as its number, 2 for QA.
 */
#pragma once
// The server groups (development, test, review, release, localisation test).

#include <array>
#include <cstdint>
#include <string_view>

#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetworkCommon {

enum class EServerGroupType : int32_t {
    None = 0,
    Dev = 1,
    QA = 2,
    Review = 3,
    Release = 4,
    LQA = 5,
    Max = 6
};

template <>
struct EnumInfo<EServerGroupType> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.EServerGroupType";
    // Max has a row too, so its name is also found; a new group needs a row and a larger size.
    static constexpr std::array<EnumMember<EServerGroupType>, 7> Members{{
        {EServerGroupType::None, "None"},
        {EServerGroupType::Dev, "Dev"},
        {EServerGroupType::QA, "QA"},
        {EServerGroupType::Review, "Review"},
        {EServerGroupType::Release, "Release"},
        {EServerGroupType::LQA, "LQA"},
        {EServerGroupType::Max, "Max"},
    }};
};

}  // namespace VRAX::Engine::NetworkCommon
