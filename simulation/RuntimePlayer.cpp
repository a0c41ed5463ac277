/*
 * Streams a player's join data in one fixed order, converts it to and from bytes through the
 * ByteArray helpers and compares two sets field by field.
 */
#include "simulation/RuntimePlayer.h"

#include "simulation/ByteArray.h"

namespace sim {

// Reordering these lines changes the stream format, so writer and reader must share the same
// order.
void RuntimePlayer::SerializeUserData(BitStream& s) {
    s.Serialize(PID);
    s.Serialize(HP);
    s.Serialize(StartRoomID);
    s.Serialize(CostomizeItemID);
    s.Serialize(IngameItemID);
    s.Serialize(SkillData.SkillID);
    SerializeEnum(s, SkillData.SkillType);
    s.Serialize(SkillData.CoolTime);
    s.Serialize(SkillData.Value1);
    s.Serialize(SkillData.Value2);
    s.Serialize(CharacterPrototypes.Id);
    s.Serialize(IsTutorialMatch);
}

std::vector<uint8_t> RuntimePlayer::ToByteArray(const RuntimePlayer& player) {
    return ToByteArrayOf(player);
}

std::optional<RuntimePlayer> RuntimePlayer::FromByteArray(std::span<const uint8_t> bytes) {
    return FromByteArrayOf<RuntimePlayer>(bytes);
}

// Written out by hand, so a new field has to be added here as well as in SerializeUserData; the
// cool time is compared by its raw value.
bool operator==(const RuntimePlayer& a, const RuntimePlayer& b) {
    return a.PID == b.PID && a.HP == b.HP && a.StartRoomID == b.StartRoomID &&
           a.CostomizeItemID == b.CostomizeItemID && a.IngameItemID == b.IngameItemID &&
           a.SkillData.SkillID == b.SkillData.SkillID && a.SkillData.SkillType == b.SkillData.SkillType &&
           RawOf(a.SkillData.CoolTime) == RawOf(b.SkillData.CoolTime) &&
           a.SkillData.Value1 == b.SkillData.Value1 && a.SkillData.Value2 == b.SkillData.Value2 &&
           a.CharacterPrototypes == b.CharacterPrototypes && a.IsTutorialMatch == b.IsTutorialMatch;
}

}  // namespace sim
