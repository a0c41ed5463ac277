#pragma once
// One effect of an item; it counts only when both type and id are not 0.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct ItemEffect {
    static constexpr int32_t HASH_START = 167;

    QItemTargetValueType type{};
    int32_t CurrItemValue1{};
    int32_t CurrItemValue2{};
    int32_t Value1{};
    int32_t Value2{};
    int32_t id{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("type", self.type);
        v("CurrItemValue1", self.CurrItemValue1);
        v("CurrItemValue2", self.CurrItemValue2);
        v("Value1", self.Value1);
        v("Value2", self.Value2);
        v("id", self.id);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemEffect*>(p), s);
    }
};

}  // namespace sim
