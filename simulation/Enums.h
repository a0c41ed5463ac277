/*
 * Gives the simulation its fixed-width state, type and command codes, and turns a code back into
 * text. An enumeration is paired with an EnumNames specialisation whose string table is indexed by
 * the numeric value, and EnumName reads that table. It tries the dense run first, then an optional
 * list of outlying values, and falls back to the number. Member values and table order therefore
 * form one contract, and a new member needs both changed together. InputButtons gets no table
 * here, so EnumName does not accept it as it stands.
 */
#pragma once
// The enumerations of the match simulation, with their underlying widths (byte or int32), and the
// member names that the log and the frame dump print.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace sim {

// The member names of an enumeration, as the log and the frame dump print them: Names holds the
// members valued 0, 1, 2 and on in that order, Others any member outside that run.
template <class E>
struct EnumNames;

// One value and name pair for a member too far from the dense run to be reached by index. Value is
// 64 bits wide so that it compares directly with the widened number in EnumName.
struct EnumOther {
    int64_t Value;
    // A view that owns no characters, so it must point at text that outlives the table, as a
    // string literal does.
    std::string_view Name;
};

// The primary EnumNames is declared but not defined, so an enumeration without a specialisation
// fails this test and EnumName drops out at the call instead of failing inside its body. The
// specialisation must be visible before the first use with that type, which is why it stands right
// after its enumeration.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Names;
};

// The member name of the value; a value without a member prints as its number.
template <NamedEnum E>
std::string EnumName(E v) {
    // Widening to int64_t holds both underlying types used here, uint8_t and int32_t, without
    // loss, and lets one signed comparison serve both.
    const auto raw = static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(v));
    // Binding by reference keeps the array type, and with it the extent that std::size needs.
    const auto& names = EnumNames<E>::Names;
    // Both bounds matter: an int32_t enumeration can hold a negative number, and a value read from
    // data can lie past the last member. For QBallState, with eight names, 3 gives "SpeedUp" while
    // 8 fails the upper bound and falls through.
    if (raw >= 0 && raw < static_cast<int64_t>(std::size(names))) return std::string(names[raw]);
    // The loop is compiled only for tables that declare Others, so the rest can leave that member
    // out. QEffectTypes 255 misses its 43 names by index and is found here as "None".
    if constexpr (requires { EnumNames<E>::Others; }) {
        for (const EnumOther& other : EnumNames<E>::Others)
            if (other.Value == raw) return std::string(other.Name);
    }
    // Since raw is already an int64_t, a byte-sized value prints as digits and not as a character:
    // an AIMoveStateType of 9 gives "9".
    return std::to_string(raw);
}

// The byte width is part of the layout of any struct that stores this type, so widening it would
// change the size of such a struct.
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
template <>
struct EnumNames<AIMoveStateType> {
    // The position of a string is the value it stands for, so "ToNextRoom" must stay at index 4.
    // Swapping two entries still compiles and silently prints the wrong name.
    static constexpr std::string_view Names[] = {"None",       "Idle",         "Chase",
                                                 "RunOut",     "ToNextRoom",   "WaitNextRoom",
                                                 "ToGainItem", "WaitGainItem", "GainItem"};
};

// Signed and four bytes wide, unlike the byte-sized enumerations, so -1 can be held; EnumName
// prints it as "-1".
enum class BallEffectType : int32_t { None = 0, Shockwave = 1 };
template <>
struct EnumNames<BallEffectType> {
    static constexpr std::string_view Names[] = {"None", "Shockwave"};
};

enum class QActionType : int32_t { None = 0, Died = 1, GetItem = 2, MoveRoom = 3, EndGame = 4 };
template <>
struct EnumNames<QActionType> {
    static constexpr std::string_view Names[] = {"None", "Died", "GetItem", "MoveRoom", "EndGame"};
};

// Zero is None and not Alive, so a zero-initialised agent state does not count as alive.
enum class QAgentState : uint8_t {
    None = 0,
    Alive = 1,
    Die = 2,
    RespawnWait = 3,
    Respawn = 4,
    Success = 5,
    Failed = 6,
};
template <>
struct EnumNames<QAgentState> {
    static constexpr std::string_view Names[] = {"None",    "Alive",   "Die",   "RespawnWait",
                                                 "Respawn", "Success", "Failed"};
};

enum class QAgentType : uint8_t { None = 0, Player = 1, AI = 2, Monster = 3 };
template <>
struct EnumNames<QAgentType> {
    static constexpr std::string_view Names[] = {"None", "Player", "AI", "Monster"};
};

// The values run from 0 to 15 without a gap. A state inserted in the middle would shift the
// numbers after it, and the table would have to shift with them; one appended as 16 leaves
// existing values alone.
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
    // The name Die also occurs in QAgentState as 2 and in QEffectTypes as 3. The scoped
    // enumerations keep them apart in code, but the printed word alone does not tell which one it
    // came from.
    Die = 12,
    Win = 13,
    Defeat = 14,
    Spawn = 15,
};
template <>
struct EnumNames<QAnimationState> {
    static constexpr std::string_view Names[] = {
        "None",      "Idle",        "Run", "JumpUp", "JumpUp2", "JumpFall", "Tired",  "Attack",
        "SuperJump", "Interaction", "Hit", "Dance",  "Die",     "Win",      "Defeat", "Spawn"};
};

// There is no None here: a zero-initialised value already means Ready.
enum class QAttackState : uint8_t { Ready = 0, Attack = 1, Skill = 2 };
template <>
struct EnumNames<QAttackState> {
    static constexpr std::string_view Names[] = {"Ready", "Attack", "Skill"};
};

enum class QBallState : uint8_t {
    None = 0,
    Waiting = 1,
    Play = 2,
    SpeedUp = 3,
    SpeedDown = 4,
    Freeze = 5,
    TutorialFreeze = 6,
    // One past the last state, so it equals the count of the values 0 to 6. It must move up when a
    // state is added before it, and it has a name too, so that it prints as "Max" and not as "7".
    Max = 7,
};
template <>
struct EnumNames<QBallState> {
    static constexpr std::string_view Names[] = {"None",      "Waiting", "Play",           "SpeedUp",
                                                 "SpeedDown", "Freeze",  "TutorialFreeze", "Max"};
};

enum class QCheatCommandType : int32_t { None = 0, AutoAttack = 1, SelfKill = 2, KillOther_All = 3 };
template <>
struct EnumNames<QCheatCommandType> {
    // The strings repeat the member spelling exactly, underscore included, so printed text can be
    // searched for in the code.
    static constexpr std::string_view Names[] = {"None", "AutoAttack", "SelfKill", "KillOther_All"};
};

enum class QConfigState : uint8_t { Default = 0, Jump2 = 1 };
template <>
struct EnumNames<QConfigState> {
    static constexpr std::string_view Names[] = {"Default", "Jump2"};
};

// Zero is Short, a real choice, so a zero-initialised field cannot be told apart from one set to
// Short.
enum class QDistantType : uint8_t { Short = 0, Middle = 1, Long = 2 };
template <>
struct EnumNames<QDistantType> {
    static constexpr std::string_view Names[] = {"Short", "Middle", "Long"};
};

// Zero is StepOn in this enumeration and None sits at 255. A field meant to hold no effect must be
// set to None explicitly, because zero initialisation selects StepOn.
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
    // Equals the number of effects, 0 to 41. The values 43 to 254 have no member and print as
    // numbers.
    Max = 42,
    None = 255,
};
template <>
struct EnumNames<QEffectTypes> {
    static constexpr std::string_view Names[] = {"StepOn",
                                                 "Jump",
                                                 "DoubleJump",
                                                 "Die",
                                                 "Revival",
                                                 "Water",
                                                 "JewelAcquire",
                                                 "Run",
                                                 "JumpLanding",
                                                 "Hit",
                                                 "Stun",
                                                 "Walk",
                                                 "AttackReady",
                                                 "Attack",
                                                 "BallSpeedUp",
                                                 "BallSpeedDown",
                                                 "BallFreezeOn",
                                                 "BallFreeZeOff",
                                                 "TeleportStart",
                                                 "TeleportEnd",
                                                 "RagingDeflectBallHit",
                                                 "DecelballBallHit",
                                                 "PlayerSpawn",
                                                 "PlayerHitRed",
                                                 "PlayerHitBlue",
                                                 "EquipRarityCommon",
                                                 "EquipRarityRare",
                                                 "EquipRarityEpic",
                                                 "EquipRarityLegendary",
                                                 "BallSpawnSpot",
                                                 "BallSpawn",
                                                 "BallStart",
                                                 "EquipSame",
                                                 "PlayerInteraction",
                                                 "PlayerItemEffect_ShockWave_Sword",
                                                 "PlayerItemEffect_ShockWave_Ball",
                                                 "PlayerItemEffect_ShockWave_Hit",
                                                 "PlayerSKillTeleport",
                                                 "PlayerSkillHealthIncrease",
                                                 "PlayerSkillPurpleZoneResistance",
                                                 "BallDisappear",
                                                 "PlayerDead",
                                                 "Max"};
    // None is listed here because reaching it by index would take a table of 256 entries, most of
    // them without a member.
    static constexpr EnumOther Others[] = {{255, "None"}};
};

// The values form two runs of three in the same order, so RandomAll and Random, 0 and 3, differ by
// three, as do the other two pairs. Zero is RandomAll, not an absence of choice.
enum class QFindTargetType : uint8_t {
    RandomAll = 0,
    NearestAll = 1,
    LowestHPAll = 2,
    Random = 3,
    Nearest = 4,
    LowestHP = 5,
};
template <>
struct EnumNames<QFindTargetType> {
    static constexpr std::string_view Names[] = {"RandomAll", "NearestAll", "LowestHPAll",
                                                 "Random",    "Nearest",    "LowestHP"};
};

enum class QGameplayState : uint8_t {
    None = 0,
    WaitingForPlayers = 1,
    Warmup = 2,
    MatchStart = 3,
    Active = 4,
    FinishWait = 5,
    Finished = 6,
    // Numbered after Finished, so a test for values at or past Finished (6) also takes in this
    // failure state (7).
    CustomMapLoadFailed = 7,
};
template <>
struct EnumNames<QGameplayState> {
    static constexpr std::string_view Names[] = {
        "None",   "WaitingForPlayers", "Warmup",   "MatchStart",
        "Active", "FinishWait",        "Finished", "CustomMapLoadFailed"};
};

enum class QInGameItemType : uint8_t {
    // EquipInGameItem value-initialises its field of this type, so an empty slot reads as None;
    // keep None at zero.
    None = 0,
    RHand = 1,
    LHand = 2,
    Head = 3,
    Back = 4,
    Feet = 5,
    Max = 6
};
template <>
struct EnumNames<QInGameItemType> {
    static constexpr std::string_view Names[] = {"None", "RHand", "LHand", "Head", "Back", "Feet", "Max"};
};

enum class QInteractionState : uint8_t { None = 0, Start = 1, Complete = 2 };
template <>
struct EnumNames<QInteractionState> {
    static constexpr std::string_view Names[] = {"None", "Start", "Complete"};
};

enum class QInteractionType : uint8_t { None = 0, Box = 1, Item = 2, TeleportRoom = 3 };
template <>
struct EnumNames<QInteractionType> {
    static constexpr std::string_view Names[] = {"None", "Box", "Item", "TeleportRoom"};
};

enum class QItemTargetValueType : uint8_t {
    None = 0,
    AttackDamage = 1,
    HP = 2,
    AttackWaitingDuration = 3,
    ShockWaveDamage = 4,
};
template <>
struct EnumNames<QItemTargetValueType> {
    static constexpr std::string_view Names[] = {"None", "AttackDamage", "HP", "AttackWaitingDuration",
                                                 "ShockWaveDamage"};
};

enum class QMoveRoomType : uint8_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
template <>
struct EnumNames<QMoveRoomType> {
    static constexpr std::string_view Names[] = {"None", "Left", "Right", "Up", "Down"};
};

enum class QPlayerControllType : uint8_t {
    None = 0,
    Default = 1,
    Tired = 2,
    Bondage = 3,
    ForceMove = 4,
    Interaction = 5,
};
template <>
struct EnumNames<QPlayerControllType> {
    static constexpr std::string_view Names[] = {"None",    "Default",   "Tired",
                                                 "Bondage", "ForceMove", "Interaction"};
};

enum class QPlayerState : uint8_t {
    None = 0,
    Loading = 1,
    PlayerLoadComplete = 2,
    Disconnecting = 3,
    Disconnected = 4,
};
template <>
struct EnumNames<QPlayerState> {
    static constexpr std::string_view Names[] = {"None", "Loading", "PlayerLoadComplete", "Disconnecting",
                                                 "Disconnected"};
};

enum class QRestrictedAreaState : uint8_t { None = 0, Waiting = 1, Decrease = 2, Stop = 3, Max = 4 };
template <>
struct EnumNames<QRestrictedAreaState> {
    static constexpr std::string_view Names[] = {"None", "Waiting", "Decrease", "Stop", "Max"};
};

// Max is 6 and follows the last reason, so a loop from 1 to below Max visits the five reasons and
// skips None.
enum class QSkillEndTypes : uint8_t {
    None = 0,
    Action = 1,
    Die = 2,
    TargetChange = 3,
    TargetDiffRoom = 4,
    TargetError = 5,
    Max = 6,
};
template <>
struct EnumNames<QSkillEndTypes> {
    static constexpr std::string_view Names[] = {"None",           "Action",      "Die", "TargetChange",
                                                 "TargetDiffRoom", "TargetError", "Max"};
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
    // Doubles as the array size needed to index by skill, 14 entries with None at 0, and has to
    // stay last.
    Max = 14,
};
template <>
struct EnumNames<QSkillTypes> {
    static constexpr std::string_view Names[] = {"None",
                                                 "Dash",
                                                 "SuperJump",
                                                 "ShadowStep",
                                                 "ForceField",
                                                 "RagingDeflect",
                                                 "CalmingDeflect",
                                                 "Freeze",
                                                 "Pull",
                                                 "Swap",
                                                 "FlashCounter",
                                                 "HealthIncrease",
                                                 "PurpleZoneResistance",
                                                 "Teleport",
                                                 "Max"};
};

// These numbers do not line up with QTutorialState: StartFreeMatch is 5 while FreeMatch is 3.
// Convert between the two by an explicit mapping, not by a cast.
enum class QTutorialEventType : int32_t {
    None = 0,
    StartSetup = 1,
    StartPracticeMatch = 2,
    TutorialFreezeBall = 3,
    TutorialPlayBall = 4,
    StartFreeMatch = 5,
};
template <>
struct EnumNames<QTutorialEventType> {
    static constexpr std::string_view Names[] = {
        "None",          "StartSetup", "StartPracticeMatch", "TutorialFreezeBall", "TutorialPlayBall",
        "StartFreeMatch"};
};

enum class QTutorialState : int32_t { None = 0, Setup = 1, Practice = 2, FreeMatch = 3 };
template <>
struct EnumNames<QTutorialState> {
    static constexpr std::string_view Names[] = {"None", "Setup", "Practice", "FreeMatch"};
};

enum class TutorialCommandType : int32_t { None = 0, SetData = 1, ClickAttackBtn = 2 };
template <>
struct EnumNames<TutorialCommandType> {
    static constexpr std::string_view Names[] = {"None", "SetData", "ClickAttackBtn"};
};

// The game's input carries no framework buttons; the type exists for the framework's input hooks.
enum class InputButtons : int32_t {};

// Byte and flag helpers offered to the rules.
namespace ByteExtensions {
// The byte is promoted to int before the shift, so a bit from 8 to 30 reads as clear. A negative
// bit is undefined.
constexpr bool IsBitSet(uint8_t b, int bit) {
    return ((b >> bit) & 1) != 0;
}
// Returns the changed copy and leaves the argument alone. With b = 5, setting bit 1 gives 7 and
// clearing bit 0 gives 4. The mask is built as unsigned int and cut back to a byte, so a bit from
// 8 to 31 changes nothing.
constexpr uint8_t SetBit(uint8_t b, int bit, bool value) {
    return value ? static_cast<uint8_t>(b | (1u << bit)) : static_cast<uint8_t>(b & ~(1u << bit));
}
// In-place form of SetBit, with the same range for bit.
inline void SetBitRef(uint8_t& b, int bit, bool value) {
    b = SetBit(b, bit, value);
}
}  // namespace ByteExtensions

namespace InputButtons_ext {
// Comparing with flag, not with zero, demands that all bits of a combined flag are present: value
// 5 has flag 4 but not flag 6, since 5 & 6 is 4. A flag of zero is reported as set for any value.
constexpr bool IsFlagSet(InputButtons value, InputButtons flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}
// Bits already set stay as they are, so repeating the call has no further effect.
constexpr InputButtons SetFlag(InputButtons value, InputButtons flag) {
    return static_cast<InputButtons>(static_cast<int32_t>(value) | static_cast<int32_t>(flag));
}
// The inverted mask keeps the bits outside flag: clearing 2 from 7 leaves 5, and clearing a bit
// that is not set changes nothing.
constexpr InputButtons ClearFlag(InputButtons value, InputButtons flag) {
    return static_cast<InputButtons>(static_cast<int32_t>(value) & ~static_cast<int32_t>(flag));
}
}  // namespace InputButtons_ext

}  // namespace sim
