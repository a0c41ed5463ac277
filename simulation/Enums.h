#pragma once
// The enumerations of the match simulation, with their underlying widths (byte or int32), and the
// member names that the log and the frame dump print.

#include <cstdint>
#include <string>

namespace sim {

enum class AIMoveStateType : uint8_t {
    None = 0,
    Idle = 1,
    Chase = 2,
    RunOut = 3,
    ToNextRoom = 4,
    WaitNextRoom = 5,
    ToGainItem = 6,
    WaitGainItem = 7,
    GainItem = 8,
};

enum class BallEffectType : int32_t { None = 0, Shockwave = 1 };

enum class QActionType : int32_t { None = 0, Died = 1, GetItem = 2, MoveRoom = 3, EndGame = 4 };

enum class QAgentState : uint8_t {
    None = 0,
    Alive = 1,
    Die = 2,
    RespawnWait = 3,
    Respawn = 4,
    Success = 5,
    Failed = 6,
};

enum class QAgentType : uint8_t { None = 0, Player = 1, AI = 2, Monster = 3 };

enum class QAnimationState : uint8_t {
    None = 0,
    Idle = 1,
    Run = 2,
    JumpUp = 3,
    JumpUp2 = 4,
    JumpFall = 5,
    Tired = 6,
    Attack = 7,
    SuperJump = 8,
    Interaction = 9,
    Hit = 10,
    Dance = 11,
    Die = 12,
    Win = 13,
    Defeat = 14,
    Spawn = 15,
};

enum class QAttackState : uint8_t { Ready = 0, Attack = 1, Skill = 2 };

enum class QBallState : uint8_t {
    None = 0,
    Waiting = 1,
    Play = 2,
    SpeedUp = 3,
    SpeedDown = 4,
    Freeze = 5,
    TutorialFreeze = 6,
    Max = 7,
};

enum class QCheatCommandType : int32_t { None = 0, AutoAttack = 1, SelfKill = 2, KillOther_All = 3 };

enum class QConfigState : uint8_t { Default = 0, Jump2 = 1 };

enum class QDistantType : uint8_t { Short = 0, Middle = 1, Long = 2 };

enum class QEffectTypes : uint8_t {
    StepOn = 0,
    Jump = 1,
    DoubleJump = 2,
    Die = 3,
    Revival = 4,
    Water = 5,
    JewelAcquire = 6,
    Run = 7,
    JumpLanding = 8,
    Hit = 9,
    Stun = 10,
    Walk = 11,
    AttackReady = 12,
    Attack = 13,
    BallSpeedUp = 14,
    BallSpeedDown = 15,
    BallFreezeOn = 16,
    BallFreeZeOff = 17,
    TeleportStart = 18,
    TeleportEnd = 19,
    RagingDeflectBallHit = 20,
    DecelballBallHit = 21,
    PlayerSpawn = 22,
    PlayerHitRed = 23,
    PlayerHitBlue = 24,
    EquipRarityCommon = 25,
    EquipRarityRare = 26,
    EquipRarityEpic = 27,
    EquipRarityLegendary = 28,
    BallSpawnSpot = 29,
    BallSpawn = 30,
    BallStart = 31,
    EquipSame = 32,
    PlayerInteraction = 33,
    PlayerItemEffect_ShockWave_Sword = 34,
    PlayerItemEffect_ShockWave_Ball = 35,
    PlayerItemEffect_ShockWave_Hit = 36,
    PlayerSKillTeleport = 37,
    PlayerSkillHealthIncrease = 38,
    PlayerSkillPurpleZoneResistance = 39,
    BallDisappear = 40,
    PlayerDead = 41,
    Max = 42,
    None = 255,
};

enum class QFindTargetType : uint8_t {
    RandomAll = 0,
    NearestAll = 1,
    LowestHPAll = 2,
    Random = 3,
    Nearest = 4,
    LowestHP = 5,
};

enum class QGameplayState : uint8_t {
    None = 0,
    WaitingForPlayers = 1,
    Warmup = 2,
    MatchStart = 3,
    Active = 4,
    FinishWait = 5,
    Finished = 6,
    CustomMapLoadFailed = 7,
};

enum class QInGameItemType : uint8_t {
    None = 0,
    RHand = 1,
    LHand = 2,
    Head = 3,
    Back = 4,
    Feet = 5,
    Max = 6
};

enum class QInteractionState : uint8_t { None = 0, Start = 1, Complete = 2 };

enum class QInteractionType : uint8_t { None = 0, Box = 1, Item = 2, TeleportRoom = 3 };

enum class QItemTargetValueType : uint8_t {
    None = 0,
    AttackDamage = 1,
    HP = 2,
    AttackWaitingDuration = 3,
    ShockWaveDamage = 4,
};

enum class QMoveRoomType : uint8_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

enum class QPlayerControllType : uint8_t {
    None = 0,
    Default = 1,
    Tired = 2,
    Bondage = 3,
    ForceMove = 4,
    Interaction = 5,
};

enum class QPlayerState : uint8_t {
    None = 0,
    Loading = 1,
    PlayerLoadComplete = 2,
    Disconnecting = 3,
    Disconnected = 4,
};

enum class QRestrictedAreaState : uint8_t { None = 0, Waiting = 1, Decrease = 2, Stop = 3, Max = 4 };

enum class QSkillEndTypes : uint8_t {
    None = 0,
    Action = 1,
    Die = 2,
    TargetChange = 3,
    TargetDiffRoom = 4,
    TargetError = 5,
    Max = 6,
};

enum class QSkillTypes : uint8_t {
    None = 0,
    Dash = 1,
    SuperJump = 2,
    ShadowStep = 3,
    ForceField = 4,
    RagingDeflect = 5,
    CalmingDeflect = 6,
    Freeze = 7,
    Pull = 8,
    Swap = 9,
    FlashCounter = 10,
    HealthIncrease = 11,
    PurpleZoneResistance = 12,
    Teleport = 13,
    Max = 14,
};

enum class QTutorialEventType : int32_t {
    None = 0,
    StartSetup = 1,
    StartPracticeMatch = 2,
    TutorialFreezeBall = 3,
    TutorialPlayBall = 4,
    StartFreeMatch = 5,
};

enum class QTutorialState : int32_t { None = 0, Setup = 1, Practice = 2, FreeMatch = 3 };

enum class TutorialCommandType : int32_t { None = 0, SetData = 1, ClickAttackBtn = 2 };

// The game's input carries no framework buttons; the type exists for the framework's input hooks.
enum class InputButtons : int32_t {};

// Member names, as the log and the frame dump print them; a value without a member prints its number
// as its number.
std::string EnumName(AIMoveStateType v);
std::string EnumName(BallEffectType v);
std::string EnumName(QActionType v);
std::string EnumName(QAgentState v);
std::string EnumName(QAgentType v);
std::string EnumName(QAnimationState v);
std::string EnumName(QAttackState v);
std::string EnumName(QBallState v);
std::string EnumName(QCheatCommandType v);
std::string EnumName(QConfigState v);
std::string EnumName(QDistantType v);
std::string EnumName(QEffectTypes v);
std::string EnumName(QFindTargetType v);
std::string EnumName(QGameplayState v);
std::string EnumName(QInGameItemType v);
std::string EnumName(QInteractionState v);
std::string EnumName(QInteractionType v);
std::string EnumName(QItemTargetValueType v);
std::string EnumName(QMoveRoomType v);
std::string EnumName(QPlayerControllType v);
std::string EnumName(QPlayerState v);
std::string EnumName(QRestrictedAreaState v);
std::string EnumName(QSkillEndTypes v);
std::string EnumName(QSkillTypes v);
std::string EnumName(QTutorialEventType v);
std::string EnumName(QTutorialState v);
std::string EnumName(TutorialCommandType v);

// Byte and flag helpers offered to the rules.
namespace ByteExtensions {
constexpr bool IsBitSet(uint8_t b, int bit) {
    return ((b >> bit) & 1) != 0;
}
constexpr uint8_t SetBit(uint8_t b, int bit, bool value) {
    return value ? static_cast<uint8_t>(b | (1u << bit)) : static_cast<uint8_t>(b & ~(1u << bit));
}
inline void SetBitRef(uint8_t& b, int bit, bool value) {
    b = SetBit(b, bit, value);
}
}  // namespace ByteExtensions

namespace InputButtons_ext {
constexpr bool IsFlagSet(InputButtons value, InputButtons flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}
constexpr InputButtons SetFlag(InputButtons value, InputButtons flag) {
    return static_cast<InputButtons>(static_cast<int32_t>(value) | static_cast<int32_t>(flag));
}
constexpr InputButtons ClearFlag(InputButtons value, InputButtons flag) {
    return static_cast<InputButtons>(static_cast<int32_t>(value) & ~static_cast<int32_t>(flag));
}
}  // namespace InputButtons_ext

}  // namespace sim
