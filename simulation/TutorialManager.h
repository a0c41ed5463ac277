#pragma once
// The tutorial match's progress (singleton).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct TutorialManager {
    static constexpr int32_t HASH_START = 251;

    int32_t pauseCounter{};
    int32_t pauseDistance{};
    Bool32 isBallTargetSet{};
    Bool32 isBlockAttackInput{};
    Bool32 isControlFree{};
    Bool32 isSetup{};
    QTutorialState CurrentTutorialState{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("pauseCounter", self.pauseCounter);
        v("pauseDistance", self.pauseDistance);
        v("isBallTargetSet", self.isBallTargetSet);
        v("isBlockAttackInput", self.isBlockAttackInput);
        v("isControlFree", self.isControlFree);
        v("isSetup", self.isSetup);
        v("CurrentTutorialState", self.CurrentTutorialState);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<TutorialManager*>(p), s);
    }

    void Initialize(Frame& f);
    // Join data arrived: notes whether this run is the tutorial match.
    void SetTutorialMatch(Frame& f, int32_t player);
    void OnClickAttackButton(Frame& f, EntityRef entity);
    void SetData(Frame& f, int32_t pauseCount, int32_t pauseDistance);
};

}  // namespace sim
