/*
 * Records a name and a byte size for each frame type, all of it while the registry is constructed.
 * Add feeds two containers: a map for finding a size by name and a vector that remembers the order
 * of entry. The sizes come from sizeof and so follow a change to a type's fields by themselves,
 * padding included. The names are plain strings, so renaming a type does not rename its entry.
 */
#include "simulation/TypeRegistry.h"

#include "simulation/AssetRefs.h"
#include "simulation/BitSet.h"
#include "simulation/ComponentTypes.h"
#include "simulation/EquipInGameItem.h"
#include "simulation/Globals.h"
#include "simulation/InputData.h"
#include "simulation/QListEntity.h"
#include "simulation/QNodeChunk.h"
#include "simulation/RestrictedAreaPlayerInfo.h"
#include "simulation/RestrictionData.h"
#include "simulation/RoomGroupData.h"
#include "simulation/SkillInfo.h"

namespace sim {

TypeRegistry::TypeRegistry() {
    // The framework's value types first.
    Add("EntityRef", sizeof(EntityRef));
    // The registered name differs from the C++ type here and in the next two entries; a lookup
    // needs the registered one.
    Add("PlayerRef", sizeof(PlayerSlot));
    Add("AssetRef", sizeof(AssetId));
    Add("QBoolean", sizeof(Bool32));
    // Belongs to the leading group, so it stands outside the name ordering that starts below.
    Add("Transform3D", sizeof(Transform3D));
    // Then the generated types in ordinal order of their names.
    Add("AIMoveStateType", sizeof(AIMoveStateType));
    // Ordinal order compares character codes, where capitals come before small letters: "AIUnit"
    // precedes "Agent" because 'I' is lower than 'g'. A new type has to be placed by the same
    // rule.
    Add("AIUnit", sizeof(AIUnit));
    Add("Agent", sizeof(Agent));
    Add("AssetRefAIConfigData", sizeof(AssetRefAIConfigData));
    Add("AssetRefDynamicCreateObject", sizeof(AssetRefDynamicCreateObject));
    Add("AssetRefGamePlaySettings", sizeof(AssetRefGamePlaySettings));
    Add("AssetRefInGameItemData", sizeof(AssetRefInGameItemData));
    Add("Ball", sizeof(Ball));
    Add("BallEffectType", sizeof(BallEffectType));
    Add("BallSpawnPoint", sizeof(BallSpawnPoint));
    // Digits are compared as characters and not as numbers: 1024 comes before 128 because '0' is
    // lower than '2', and 48 follows 4096 because '8' is higher than '0'.
    Add("BitSet1024", sizeof(BitSet1024));
    Add("BitSet128", sizeof(BitSet128));
    Add("BitSet2048", sizeof(BitSet2048));
    Add("BitSet256", sizeof(BitSet256));
    Add("BitSet4096", sizeof(BitSet4096));
    Add("BitSet48", sizeof(BitSet48));
    Add("BitSet512", sizeof(BitSet512));
    Add("DropInGameItem", sizeof(DropInGameItem));
    Add("EquipInGameItem", sizeof(EquipInGameItem));
    Add("FP", sizeof(FP));
    Add("FPVector2", sizeof(FPVector2));
    Add("FPVector3", sizeof(FPVector3));
    Add("GamePlay", sizeof(GamePlay));
    Add("InGameItemInfo", sizeof(InGameItemInfo));
    Add("InGameSkill", sizeof(InGameSkill));
    // A name that is the beginning of another comes first, hence "Input", "InputButtons",
    // "InputData".
    Add("Input", sizeof(Input));
    Add("InputButtons", sizeof(InputButtons));
    Add("InputData", sizeof(InputData));
    Add("ItemBox", sizeof(ItemBox));
    Add("ItemBoxPoint", sizeof(ItemBoxPoint));
    Add("ItemEffect", sizeof(ItemEffect));
    Add("ItemEffectGroup", sizeof(ItemEffectGroup));
    Add("ItemManager", sizeof(ItemManager));
    Add("PlayerData", sizeof(PlayerData));
    Add("PlayerMove", sizeof(PlayerMove));
    Add("PlayerSpawnPoint", sizeof(PlayerSpawnPoint));
    Add("QActionType", sizeof(QActionType));
    Add("QAgentState", sizeof(QAgentState));
    Add("QAgentType", sizeof(QAgentType));
    Add("QAnimationState", sizeof(QAnimationState));
    Add("QAttackState", sizeof(QAttackState));
    Add("QBallState", sizeof(QBallState));
    Add("QCheatCommandType", sizeof(QCheatCommandType));
    Add("QConfigState", sizeof(QConfigState));
    Add("QDistantType", sizeof(QDistantType));
    Add("QEffectTypes", sizeof(QEffectTypes));
    Add("QFindTargetType", sizeof(QFindTargetType));
    Add("QGameplayState", sizeof(QGameplayState));
    Add("QInGameItemType", sizeof(QInGameItemType));
    Add("QInteractionState", sizeof(QInteractionState));
    Add("QInteractionType", sizeof(QInteractionType));
    Add("QItemTargetValueType", sizeof(QItemTargetValueType));
    Add("QListEntity", sizeof(QListEntity));
    Add("QMoveRoomType", sizeof(QMoveRoomType));
    Add("QNodeChunk", sizeof(QNodeChunk));
    Add("QNodeData", sizeof(QNodeData));
    Add("QPlayerControllType", sizeof(QPlayerControllType));
    Add("QPlayerState", sizeof(QPlayerState));
    Add("QRestrictedAreaState", sizeof(QRestrictedAreaState));
    Add("QSkillEndTypes", sizeof(QSkillEndTypes));
    Add("QSkillTypes", sizeof(QSkillTypes));
    Add("QTutorialEventType", sizeof(QTutorialEventType));
    Add("QTutorialState", sizeof(QTutorialState));
    Add("RestrictedArea", sizeof(RestrictedArea));
    Add("RestrictedAreaPlayerInfo", sizeof(RestrictedAreaPlayerInfo));
    Add("RestrictionData", sizeof(RestrictionData));
    Add("RoomGroupData", sizeof(RoomGroupData));
    Add("RoomInfo", sizeof(RoomInfo));
    Add("RoomManager", sizeof(RoomManager));
    Add("SkillInfo", sizeof(SkillInfo));
    Add("TeleportRoom", sizeof(TeleportRoom));
    Add("TutorialCommandType", sizeof(TutorialCommandType));
    Add("TutorialManager", sizeof(TutorialManager));
    // The globals block last.
    Add("_globals_", sizeof(Globals));
}

// Keeps the map and the vector in step: a name enters both or neither.
void TypeRegistry::Add(std::string_view name, size_t size) {
    // The map's transparent comparator allows this lookup with a string_view, without building a
    // string first.
    if (m_Sizes.count(name)) return;
    m_Sizes.emplace(std::string(name), size);
    // Needed beside the map, which sorts its keys: "EntityRef" is the first entry here, but in the
    // map it comes after "DropInGameItem".
    m_Order.emplace_back(name);
}

}  // namespace sim
