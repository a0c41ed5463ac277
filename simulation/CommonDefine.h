#pragma once
// The simulation's rule constants, turned from the settings at the start of a run. They live in the
// run context rather than in process-wide statics, so that two peers whose processes played different
// matches before still compute the same frames.

#include <cstdint>

#include "platform/lockstep/CharacterController3D.h"
#include "simulation/FieldTypes.h"

namespace sim {

class Frame;
class GamePlaySettings;

struct CommonDefine {
    bool IsLocalClientGame = false;
    int32_t TestRoundCheck = 0;
    bool TestTopView = false;
    FP PlayerAttackRange = FP::_5;
    // What a dropped item is placed on: every layer but the two character layers.
    int32_t GroundLayerMask = -1;
    FP DoorOpenTime = FP::_3;
    FP PlayerRoomOutTime = FP::_1;

    // Layer indices and masks from the frame's layer table.
    void Initialize(Frame& f);
    void SetRule(const GamePlaySettings& settings);
    void SetCheckPlayerShape(Frame& f, const lockstep::CharacterController3DConfig* defaultConfig,
                             const lockstep::CharacterController3DConfig* doubleJumpConfig);
    void SetAttackInfo(const GamePlaySettings& settings);
    void SetBallInfo(const GamePlaySettings& settings);
};

}  // namespace sim
