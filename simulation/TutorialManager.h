#pragma once
// The tutorial match's progress (singleton): its step, the ball pauses of the practice and whether the
// player's attack press is held back for the tutorial command. In any other match it stays in None.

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

    // Start values; also clears the run's tutorial flag.
    void Initialize(Frame& f);
    // Join data arrived: notes whether this run is the tutorial match.
    void SetTutorialMatch(Frame& f, int32_t player);
    // The player's attack press: releases a ball frozen in front of the player during the practice.
    void OnClickAttackButton(Frame& f, EntityRef entity);
    // The pause count (clamped to 1..100) and distance (35..200), accepted in any step.
    void SetData(Frame& f, int32_t pauseCount, int32_t distance);
    // One tick of the tutorial.
    void Update(Frame& f);
    // Moves to a new step and tells the views; nothing outside a tutorial match.
    void ChangeState(Frame& f, QTutorialState state);

private:
    void UpdateSetup(Frame& f);
    void UpdatePractice(Frame& f);
    void UpdateFreeMatch(Frame& f);
};

}  // namespace sim
