#pragma once
// The match's item records and the chest opening time (singleton).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/InGameItemInfo.h"

namespace sim {

class Frame;

struct ItemManager {
    static constexpr int32_t HASH_START = 271;

    ListPtr<InGameItemInfo> ListInGameItemInfoPtr{};
    FP ChestDelayTime{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<InGameItemInfo>& ListInGameItemInfo() { return ListInGameItemInfoPtr; }
    const ListPtr<InGameItemInfo>& ListInGameItemInfo() const { return ListInGameItemInfoPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("ListInGameItemInfoPtr", self.ListInGameItemInfoPtr);
        v("ChestDelayTime", self.ChestDelayTime);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemManager*>(p), s);
    }

    void Initialize(Frame& f);
    void Update(Frame& f);
    void Deinitialize(Frame& f);
};

}  // namespace sim
