/*
 * Turns enum values into text, with one overload for each enum type, picked at compile time from
 * the argument. Each overload is a switch whose cases return the enumerator's own spelling; a
 * value that matches no case leaves the switch and comes back as its decimal number, so the result
 * is never empty. The overloads share no state and don't call one another, so the order of calls
 * doesn't matter. A new enumerator needs a case in its overload, or it prints as a number.
 */
#include "simulation/Enums.h"

#include <string>

namespace sim {
// The switch has no default label, so a compiler that checks switches over enums can warn when a
// new enumerator lacks a case. Adding a default would silence that.
std::string EnumName(AIMoveStateType v) {
    switch (v) {
        case AIMoveStateType::None:
            return "None";
        case AIMoveStateType::Idle:
            return "Idle";
        case AIMoveStateType::Chase:
            return "Chase";
        case AIMoveStateType::RunOut:
            return "RunOut";
        case AIMoveStateType::ToNextRoom:
            return "ToNextRoom";
        case AIMoveStateType::WaitNextRoom:
            return "WaitNextRoom";
        case AIMoveStateType::ToGainItem:
            return "ToGainItem";
        case AIMoveStateType::WaitGainItem:
            return "WaitGainItem";
        case AIMoveStateType::GainItem:
            return "GainItem";
    }
    // Reached by numbers that have no case, which an enum variable can hold after a cast from an
    // integer. The cast is needed because std::to_string doesn't accept a scoped enum. Without
    // this return such a value would run off the end of the function, which is undefined
    // behaviour.
    return std::to_string(static_cast<int64_t>(v));
}

// Shockwave has a small w here, while the names in QEffectTypes and QItemTargetValueType have
// ShockWave, so a case-sensitive search for one misses the other.
std::string EnumName(BallEffectType v) {
    switch (v) {
        case BallEffectType::None:
            return "None";
        case BallEffectType::Shockwave:
            return "Shockwave";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Died is a different text from the Die that QAgentState, QAnimationState, QEffectTypes and
// QSkillEndTypes return, so a comparison by text doesn't match them.
std::string EnumName(QActionType v) {
    switch (v) {
        case QActionType::None:
            return "None";
        case QActionType::Died:
            return "Died";
        case QActionType::GetItem:
            return "GetItem";
        case QActionType::MoveRoom:
            return "MoveRoom";
        case QActionType::EndGame:
            return "EndGame";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Respawn is also the beginning of RespawnWait. Code that reads the text has to compare the whole
// string, as a prefix test for Respawn would accept both states.
std::string EnumName(QAgentState v) {
    switch (v) {
        case QAgentState::None:
            return "None";
        case QAgentState::Alive:
            return "Alive";
        case QAgentState::Die:
            return "Die";
        case QAgentState::RespawnWait:
            return "RespawnWait";
        case QAgentState::Respawn:
            return "Respawn";
        case QAgentState::Success:
            return "Success";
        case QAgentState::Failed:
            return "Failed";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The text repeats the enumerator letter for letter, so AI stays in capitals. Nothing ties the
// string to the name at compile time: after renaming an enumerator, its string has to be changed
// by hand.
std::string EnumName(QAgentType v) {
    switch (v) {
        case QAgentType::None:
            return "None";
        case QAgentType::Player:
            return "Player";
        case QAgentType::AI:
            return "AI";
        case QAgentType::Monster:
            return "Monster";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Several texts occur in other enums too: Idle in AIMoveStateType, Run and Hit in QEffectTypes,
// Attack in QAttackState. The text alone doesn't tell which enum it came from, so output that
// mixes them should name the field as well.
std::string EnumName(QAnimationState v) {
    switch (v) {
        case QAnimationState::None:
            return "None";
        case QAnimationState::Idle:
            return "Idle";
        case QAnimationState::Run:
            return "Run";
        case QAnimationState::JumpUp:
            return "JumpUp";
        case QAnimationState::JumpUp2:
            return "JumpUp2";
        case QAnimationState::JumpFall:
            return "JumpFall";
        case QAnimationState::Tired:
            return "Tired";
        case QAnimationState::Attack:
            return "Attack";
        case QAnimationState::SuperJump:
            return "SuperJump";
        case QAnimationState::Interaction:
            return "Interaction";
        case QAnimationState::Hit:
            return "Hit";
        case QAnimationState::Dance:
            return "Dance";
        case QAnimationState::Die:
            return "Die";
        case QAnimationState::Win:
            return "Win";
        case QAnimationState::Defeat:
            return "Defeat";
        case QAnimationState::Spawn:
            return "Spawn";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// This enum has no None case. A zeroed field prints whichever enumerator has the value zero, or 0
// if there is none.
std::string EnumName(QAttackState v) {
    switch (v) {
        case QAttackState::Ready:
            return "Ready";
        case QAttackState::Attack:
            return "Attack";
        case QAttackState::Skill:
            return "Skill";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Freeze and TutorialFreeze are separate states with separate texts, so a search for Freeze within
// the text finds both.
std::string EnumName(QBallState v) {
    switch (v) {
        case QBallState::None:
            return "None";
        case QBallState::Waiting:
            return "Waiting";
        case QBallState::Play:
            return "Play";
        case QBallState::SpeedUp:
            return "SpeedUp";
        case QBallState::SpeedDown:
            return "SpeedDown";
        case QBallState::Freeze:
            return "Freeze";
        case QBallState::TutorialFreeze:
            return "TutorialFreeze";
        // Max is handled like the other values, so a field that holds it prints as Max and not as
        // a number.
        case QBallState::Max:
            return "Max";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The underscore in KillOther_All belongs to the name, so splitting output at underscores would
// cut this text in two.
std::string EnumName(QCheatCommandType v) {
    switch (v) {
        case QCheatCommandType::None:
            return "None";
        case QCheatCommandType::AutoAttack:
            return "AutoAttack";
        case QCheatCommandType::SelfKill:
            return "SelfKill";
        case QCheatCommandType::KillOther_All:
            return "KillOther_All";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Default is an enumerator here, not a fallback. A number without a case doesn't become Default: a
// 7 with no enumerator goes to the last return and gives 7 as text.
std::string EnumName(QConfigState v) {
    switch (v) {
        case QConfigState::Default:
            return "Default";
        case QConfigState::Jump2:
            return "Jump2";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The order of the cases has no effect on the result, since each compares with its own enumerator
// and returns. They can be rearranged without changing output.
std::string EnumName(QDistantType v) {
    switch (v) {
        case QDistantType::Short:
            return "Short";
        case QDistantType::Middle:
            return "Middle";
        case QDistantType::Long:
            return "Long";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The strings keep the enumerators' exact letters, such as BallFreeZeOff beside BallFreezeOn and
// PlayerSKillTeleport beside PlayerSkillHealthIncrease. Whatever matches on the text has to use
// the same capitals, and changing a string alone would make it differ from its enumerator.
std::string EnumName(QEffectTypes v) {
    switch (v) {
        case QEffectTypes::StepOn:
            return "StepOn";
        case QEffectTypes::Jump:
            return "Jump";
        case QEffectTypes::DoubleJump:
            return "DoubleJump";
        case QEffectTypes::Die:
            return "Die";
        case QEffectTypes::Revival:
            return "Revival";
        case QEffectTypes::Water:
            return "Water";
        case QEffectTypes::JewelAcquire:
            return "JewelAcquire";
        case QEffectTypes::Run:
            return "Run";
        case QEffectTypes::JumpLanding:
            return "JumpLanding";
        case QEffectTypes::Hit:
            return "Hit";
        case QEffectTypes::Stun:
            return "Stun";
        case QEffectTypes::Walk:
            return "Walk";
        case QEffectTypes::AttackReady:
            return "AttackReady";
        case QEffectTypes::Attack:
            return "Attack";
        case QEffectTypes::BallSpeedUp:
            return "BallSpeedUp";
        case QEffectTypes::BallSpeedDown:
            return "BallSpeedDown";
        case QEffectTypes::BallFreezeOn:
            return "BallFreezeOn";
        case QEffectTypes::BallFreeZeOff:
            return "BallFreeZeOff";
        case QEffectTypes::TeleportStart:
            return "TeleportStart";
        case QEffectTypes::TeleportEnd:
            return "TeleportEnd";
        case QEffectTypes::RagingDeflectBallHit:
            return "RagingDeflectBallHit";
        case QEffectTypes::DecelballBallHit:
            return "DecelballBallHit";
        case QEffectTypes::PlayerSpawn:
            return "PlayerSpawn";
        case QEffectTypes::PlayerHitRed:
            return "PlayerHitRed";
        case QEffectTypes::PlayerHitBlue:
            return "PlayerHitBlue";
        case QEffectTypes::EquipRarityCommon:
            return "EquipRarityCommon";
        case QEffectTypes::EquipRarityRare:
            return "EquipRarityRare";
        case QEffectTypes::EquipRarityEpic:
            return "EquipRarityEpic";
        case QEffectTypes::EquipRarityLegendary:
            return "EquipRarityLegendary";
        case QEffectTypes::BallSpawnSpot:
            return "BallSpawnSpot";
        case QEffectTypes::BallSpawn:
            return "BallSpawn";
        case QEffectTypes::BallStart:
            return "BallStart";
        case QEffectTypes::EquipSame:
            return "EquipSame";
        case QEffectTypes::PlayerInteraction:
            return "PlayerInteraction";
        // Three names share the long prefix PlayerItemEffect_ShockWave_ and differ only in the
        // last word, so a display that cuts off long texts can't tell them apart.
        case QEffectTypes::PlayerItemEffect_ShockWave_Sword:
            return "PlayerItemEffect_ShockWave_Sword";
        case QEffectTypes::PlayerItemEffect_ShockWave_Ball:
            return "PlayerItemEffect_ShockWave_Ball";
        case QEffectTypes::PlayerItemEffect_ShockWave_Hit:
            return "PlayerItemEffect_ShockWave_Hit";
        case QEffectTypes::PlayerSKillTeleport:
            return "PlayerSKillTeleport";
        case QEffectTypes::PlayerSkillHealthIncrease:
            return "PlayerSkillHealthIncrease";
        case QEffectTypes::PlayerSkillPurpleZoneResistance:
            return "PlayerSkillPurpleZoneResistance";
        case QEffectTypes::BallDisappear:
            return "BallDisappear";
        case QEffectTypes::PlayerDead:
            return "PlayerDead";
        case QEffectTypes::Max:
            return "Max";
        // None comes last here, while in the other enums that have it, it comes first. The
        // position of a case says nothing about the enumerator's number.
        case QEffectTypes::None:
            return "None";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The names come in pairs with and without All, and the shorter one begins the longer: Nearest and
// NearestAll. Compare the whole text to keep the two apart.
std::string EnumName(QFindTargetType v) {
    switch (v) {
        case QFindTargetType::RandomAll:
            return "RandomAll";
        case QFindTargetType::NearestAll:
            return "NearestAll";
        case QFindTargetType::LowestHPAll:
            return "LowestHPAll";
        case QFindTargetType::Random:
            return "Random";
        case QFindTargetType::Nearest:
            return "Nearest";
        case QFindTargetType::LowestHP:
            return "LowestHP";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// CustomMapLoadFailed is returned like any other state. A caller that must react to it should test
// the enum value, as this function gives no separate sign of failure.
std::string EnumName(QGameplayState v) {
    switch (v) {
        case QGameplayState::None:
            return "None";
        case QGameplayState::WaitingForPlayers:
            return "WaitingForPlayers";
        case QGameplayState::Warmup:
            return "Warmup";
        case QGameplayState::MatchStart:
            return "MatchStart";
        case QGameplayState::Active:
            return "Active";
        case QGameplayState::FinishWait:
            return "FinishWait";
        case QGameplayState::Finished:
            return "Finished";
        case QGameplayState::CustomMapLoadFailed:
            return "CustomMapLoadFailed";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// DropInGameItem keeps a value of this type, zero until Initialize sets it. An unset item
// therefore prints the enumerator whose value is zero, or 0 if there is none.
std::string EnumName(QInGameItemType v) {
    switch (v) {
        case QInGameItemType::None:
            return "None";
        case QInGameItemType::RHand:
            return "RHand";
        case QInGameItemType::LHand:
            return "LHand";
        case QInGameItemType::Head:
            return "Head";
        case QInGameItemType::Back:
            return "Back";
        case QInGameItemType::Feet:
            return "Feet";
        case QInGameItemType::Max:
            return "Max";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The result depends on the value passed in and on nothing remembered, so a change straight from
// None to Complete leaves no trace of a missed Start.
std::string EnumName(QInteractionState v) {
    switch (v) {
        case QInteractionState::None:
            return "None";
        case QInteractionState::Start:
            return "Start";
        case QInteractionState::Complete:
            return "Complete";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// TeleportRoom is also the text that ComponentName gives for the component of that name. The two
// strings are written separately, so renaming one leaves the other as it was.
std::string EnumName(QInteractionType v) {
    switch (v) {
        case QInteractionType::None:
            return "None";
        case QInteractionType::Box:
            return "Box";
        case QInteractionType::Item:
            return "Item";
        case QInteractionType::TeleportRoom:
            return "TeleportRoom";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The caller gets its own std::string, which stays valid after the call and can be changed without
// touching the literals.
std::string EnumName(QItemTargetValueType v) {
    switch (v) {
        case QItemTargetValueType::None:
            return "None";
        case QItemTargetValueType::AttackDamage:
            return "AttackDamage";
        case QItemTargetValueType::HP:
            return "HP";
        case QItemTargetValueType::AttackWaitingDuration:
            return "AttackWaitingDuration";
        case QItemTargetValueType::ShockWaveDamage:
            return "ShockWaveDamage";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Entity prototypes read this enum as a number with the bounds 0 to 4, and five values are named
// here. Another direction needs a case here and a look at that upper bound.
std::string EnumName(QMoveRoomType v) {
    switch (v) {
        case QMoveRoomType::None:
            return "None";
        case QMoveRoomType::Left:
            return "Left";
        case QMoveRoomType::Right:
            return "Right";
        case QMoveRoomType::Up:
            return "Up";
        case QMoveRoomType::Down:
            return "Down";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Tired and Interaction are texts of QAnimationState too. The numbers behind them needn't agree,
// so a cast between the two enums isn't a valid conversion just because the texts match.
std::string EnumName(QPlayerControllType v) {
    switch (v) {
        case QPlayerControllType::None:
            return "None";
        case QPlayerControllType::Default:
            return "Default";
        case QPlayerControllType::Tired:
            return "Tired";
        case QPlayerControllType::Bondage:
            return "Bondage";
        case QPlayerControllType::ForceMove:
            return "ForceMove";
        case QPlayerControllType::Interaction:
            return "Interaction";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Disconnecting and Disconnected have their first ten letters in common, so shortened output needs
// at least eleven to tell them apart.
std::string EnumName(QPlayerState v) {
    switch (v) {
        case QPlayerState::None:
            return "None";
        case QPlayerState::Loading:
            return "Loading";
        case QPlayerState::PlayerLoadComplete:
            return "PlayerLoadComplete";
        case QPlayerState::Disconnecting:
            return "Disconnecting";
        case QPlayerState::Disconnected:
            return "Disconnected";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Each case returns at once, which is why there is no break. If a return were turned into an
// assignment, a break would be needed to keep the following cases from overwriting it.
std::string EnumName(QRestrictedAreaState v) {
    switch (v) {
        case QRestrictedAreaState::None:
            return "None";
        case QRestrictedAreaState::Waiting:
            return "Waiting";
        case QRestrictedAreaState::Decrease:
            return "Decrease";
        case QRestrictedAreaState::Stop:
            return "Stop";
        case QRestrictedAreaState::Max:
            return "Max";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// The three Target names have a case each. Grouping their labels over one return would make
// different values look the same in the output.
std::string EnumName(QSkillEndTypes v) {
    switch (v) {
        case QSkillEndTypes::None:
            return "None";
        case QSkillEndTypes::Action:
            return "Action";
        case QSkillEndTypes::Die:
            return "Die";
        case QSkillEndTypes::TargetChange:
            return "TargetChange";
        case QSkillEndTypes::TargetDiffRoom:
            return "TargetDiffRoom";
        case QSkillEndTypes::TargetError:
            return "TargetError";
        case QSkillEndTypes::Max:
            return "Max";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// Case labels in one switch must differ in value, so giving two of these enumerators the same
// number would stop this function from compiling.
std::string EnumName(QSkillTypes v) {
    switch (v) {
        case QSkillTypes::None:
            return "None";
        case QSkillTypes::Dash:
            return "Dash";
        case QSkillTypes::SuperJump:
            return "SuperJump";
        case QSkillTypes::ShadowStep:
            return "ShadowStep";
        case QSkillTypes::ForceField:
            return "ForceField";
        case QSkillTypes::RagingDeflect:
            return "RagingDeflect";
        case QSkillTypes::CalmingDeflect:
            return "CalmingDeflect";
        case QSkillTypes::Freeze:
            return "Freeze";
        case QSkillTypes::Pull:
            return "Pull";
        case QSkillTypes::Swap:
            return "Swap";
        case QSkillTypes::FlashCounter:
            return "FlashCounter";
        case QSkillTypes::HealthIncrease:
            return "HealthIncrease";
        case QSkillTypes::PurpleZoneResistance:
            return "PurpleZoneResistance";
        case QSkillTypes::Teleport:
            return "Teleport";
        case QSkillTypes::Max:
            return "Max";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// TutorialFreezeBall is an event, while TutorialFreeze is a state in QBallState. One text begins
// with the other, though they belong to unrelated overloads.
std::string EnumName(QTutorialEventType v) {
    switch (v) {
        case QTutorialEventType::None:
            return "None";
        case QTutorialEventType::StartSetup:
            return "StartSetup";
        case QTutorialEventType::StartPracticeMatch:
            return "StartPracticeMatch";
        case QTutorialEventType::TutorialFreezeBall:
            return "TutorialFreezeBall";
        case QTutorialEventType::TutorialPlayBall:
            return "TutorialPlayBall";
        case QTutorialEventType::StartFreeMatch:
            return "StartFreeMatch";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// These texts can't be derived from the event names by cutting off Start: StartSetup would give
// Setup, but StartPracticeMatch would give PracticeMatch and not Practice.
std::string EnumName(QTutorialState v) {
    switch (v) {
        case QTutorialState::None:
            return "None";
        case QTutorialState::Setup:
            return "Setup";
        case QTutorialState::Practice:
            return "Practice";
        case QTutorialState::FreeMatch:
            return "FreeMatch";
    }
    return std::to_string(static_cast<int64_t>(v));
}

// A plain integer doesn't select this overload, so a command number has to be cast to
// TutorialCommandType first. If the number has no enumerator, it is then printed as it is.
std::string EnumName(TutorialCommandType v) {
    switch (v) {
        case TutorialCommandType::None:
            return "None";
        case TutorialCommandType::SetData:
            return "SetData";
        case TutorialCommandType::ClickAttackBtn:
            return "ClickAttackBtn";
    }
    return std::to_string(static_cast<int64_t>(v));
}

}  // namespace sim
