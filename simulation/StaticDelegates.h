#pragma once
// The element serializers of the frame-heap collections and fixed arrays of the game's types, in
// their registration order. The primitive ones write the value's bits; the others go through the
// element type's field list.

#include <array>
#include <string_view>

#include "platform/lockstep/FrameSerializer.h"
#include "simulation/InGameItemInfo.h"
#include "simulation/Input.h"
#include "simulation/ItemEffect.h"
#include "simulation/QListEntity.h"
#include "simulation/QNodeChunk.h"
#include "simulation/RestrictedAreaPlayerInfo.h"
#include "simulation/RestrictionData.h"

namespace sim {

struct StaticDelegates {
    using Serializer = lockstep::FrameSerializer::ElementSerializer;

    struct Entry {
        std::string_view Name;
        Serializer Serialize;
    };

    static constexpr std::array<Entry, 12> Registered = {{
        {"SerializeInt16", &SerializeElement<int16_t>},
        {"SerializeItemEffect", &SerializeElement<ItemEffect>},
        {"SerializeInGameItemInfo", &SerializeElement<InGameItemInfo>},
        {"SerializeEntityRef", &SerializeElement<EntityRef>},
        {"SerializeQNodeData", &SerializeElement<QNodeData>},
        {"SerializeRestrictedAreaPlayerInfo", &SerializeElement<RestrictedAreaPlayerInfo>},
        {"SerializeRestrictionData", &SerializeElement<RestrictionData>},
        {"SerializeByte", &SerializeElement<uint8_t>},
        {"SerializeQListEntity", &SerializeElement<QListEntity>},
        {"SerializeQNodeChunk", &SerializeElement<QNodeChunk>},
        {"SerializeInt32", &SerializeElement<int32_t>},
        {"SerializeInput", &SerializeElement<Input>},
    }};
};

}  // namespace sim
