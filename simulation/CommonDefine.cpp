// The set-up operations of CommonDefine, filled in with the settings and rule constants; the match
// spine calls them in the order of the rule set-up.
#include "simulation/CommonDefine.h"

#include "platform/lockstep/Physics3D.h"

#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"

namespace sim {

void CommonDefine::Initialize(Frame& f) {
    const lockstep::PhysicsLayers& layers = lockstep::Physics3D::Layers(f);
    const int32_t players = lockstep::LayerBit(layers.GetLayerIndex("Player")) |
                            lockstep::LayerBit(layers.GetLayerIndex("GhostPlayer"));
    GroundLayerMask = ~players | lockstep::LayerBit(layers.GetLayerIndex("Default"));
}

void CommonDefine::SetRule(const GamePlaySettings& settings) {
    IsLocalClientGame = settings.IsLocalClientGame;
}

void CommonDefine::SetCheckPlayerShape(Frame& f, const lockstep::CharacterController3DConfig* defaultConfig,
                                       const lockstep::CharacterController3DConfig* doubleJumpConfig) {
    (void)f, (void)defaultConfig, (void)doubleJumpConfig;
}

void CommonDefine::SetAttackInfo(const GamePlaySettings& settings) {
    PlayerAttackRange = settings.DefenseRange;
}

void CommonDefine::SetBallInfo(const GamePlaySettings& settings) {
    (void)settings;
}

}  // namespace sim
