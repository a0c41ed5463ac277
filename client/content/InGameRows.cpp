#include "client/content/InGameRows.h"

namespace Osvek::NetworkCommon {

std::span<const Column<CAITypeData>> CAITypeData::Columns() noexcept {
    static const Column<CAITypeData> columns[] = {
        {"ID", &CAITypeData::ID},
        {"Type", &CAITypeData::Type},
        {"FindTargetType", &CAITypeData::FindTargetType},
        {"DistantType", &CAITypeData::DistantType},
        {"RunoutRate", &CAITypeData::RunoutRate},
        {"ChaseRate", &CAITypeData::ChaseRate},
        {"HitRate", &CAITypeData::HitRate},
        {"HitDecisionDelay", &CAITypeData::HitDecisionDelay},
        {"SkillRate", &CAITypeData::SkillRate},
        {"SkillRandomExeRate", &CAITypeData::SkillRandomExeRate},
        {"SkillDecisionDelay", &CAITypeData::SkillDecisionDelay},
        {"ComboDecreaseRate", &CAITypeData::ComboDecreaseRate},
        {"ComboDecreaseMax", &CAITypeData::ComboDecreaseMax},
        {"IdleStateMinTime", &CAITypeData::IdleStateMinTime},
        {"IdleStateMaxTime", &CAITypeData::IdleStateMaxTime},
        {"ChaseStateMinTime", &CAITypeData::ChaseStateMinTime},
        {"ChaseStateMaxTime", &CAITypeData::ChaseStateMaxTime},
        {"RunoutStateMinTime", &CAITypeData::RunoutStateMinTime},
        {"RunoutStateMaxTime", &CAITypeData::RunoutStateMaxTime},
        {"MoveRateWhenRst", &CAITypeData::MoveRateWhenRst},
        {"MoveDecisionDelayWhenRst", &CAITypeData::MoveDecisionDelayWhenRst},
        {"MoveRate", &CAITypeData::MoveRate},
        {"MoveDecisionDelay", &CAITypeData::MoveDecisionDelay},
        {"ItemFarmingRate", &CAITypeData::ItemFarmingRate},
        {"ItemFarmingDelay", &CAITypeData::ItemFarmingDelay},
        {"MinJumpRate", &CAITypeData::MinJumpRate},
        {"MaxJumpRate", &CAITypeData::MaxJumpRate},
    };
    return columns;
}

std::span<const Column<CChestData>> CChestData::Columns() noexcept {
    static const Column<CChestData> columns[] = {
        {"ID", &CChestData::ID},     {"Rarity", &CChestData::Rarity},       {"Asset", &CChestData::Asset},
        {"Name", &CChestData::Name}, {"IconAsset", &CChestData::IconAsset},
    };
    return columns;
}

std::span<const Column<CIngameConfigData>> CIngameConfigData::Columns() noexcept {
    static const Column<CIngameConfigData> columns[] = {
        {"Name", &CIngameConfigData::Name},
        {"Value", &CIngameConfigData::Value},
    };
    return columns;
}

std::span<const Column<CIngameItemData>> CIngameItemData::Columns() noexcept {
    static const Column<CIngameItemData> columns[] = {
        {"ID", &CIngameItemData::ID},
        {"Name", &CIngameItemData::Name},
        {"Type", &CIngameItemData::Type},
        {"Rarity", &CIngameItemData::Rarity},
        {"AssetName", &CIngameItemData::AssetName},
        {"IconName", &CIngameItemData::IconName},
        {"ItemEffectGroupID", &CIngameItemData::ItemEffectGroupID},
    };
    return columns;
}

std::span<const Column<CItemEffectGroupData>> CItemEffectGroupData::Columns() noexcept {
    static const Column<CItemEffectGroupData> columns[] = {
        {"ID", &CItemEffectGroupData::ID},
        {"Type", &CItemEffectGroupData::Type},
        {"Value1", &CItemEffectGroupData::Value1},
        {"Value2", &CItemEffectGroupData::Value2},
    };
    return columns;
}

std::span<const Column<CMapData>> CMapData::Columns() noexcept {
    static const Column<CMapData> columns[] = {
        {"ID", &CMapData::ID},
        {"RestrictionGroupID", &CMapData::RestrictionGroupID},
    };
    return columns;
}

std::span<const Column<CMonsterData>> CMonsterData::Columns() noexcept {
    static const Column<CMonsterData> columns[] = {
        {"ID", &CMonsterData::ID},
        {"HP", &CMonsterData::HP},
        {"ATK", &CMonsterData::ATK},
        {"AIType", &CMonsterData::AIType},
        {"DefenseRange", &CMonsterData::DefenseRange},
    };
    return columns;
}

std::span<const Column<CRestrictionGroupData>> CRestrictionGroupData::Columns() noexcept {
    static const Column<CRestrictionGroupData> columns[] = {
        {"ID", &CRestrictionGroupData::ID},
        {"RestrictionStartTimeMS", &CRestrictionGroupData::RestrictionStartTimeMS},
        {"RestrictionIntervalTimeMS", &CRestrictionGroupData::RestrictionIntervalTimeMS},
        {"SafeAreaStartRadius", &CRestrictionGroupData::SafeAreaStartRadius},
        {"DoTDamageAmount", &CRestrictionGroupData::DoTDamageAmount},
        {"DoTIntervalMS", &CRestrictionGroupData::DoTIntervalMS},
    };
    return columns;
}

std::span<const Column<CSkillData>> CSkillData::Columns() noexcept {
    static const Column<CSkillData> columns[] = {
        {"ID", &CSkillData::ID},
        {"Type", &CSkillData::Type},
    };
    return columns;
}

std::span<const Column<CSkillLevelGroupData>> CSkillLevelGroupData::Columns() noexcept {
    static const Column<CSkillLevelGroupData> columns[] = {
        {"ID", &CSkillLevelGroupData::ID},
        {"Level", &CSkillLevelGroupData::Level},
        {"CoolTime", &CSkillLevelGroupData::CoolTime},
        {"Value1", &CSkillLevelGroupData::Value1},
        {"Value2", &CSkillLevelGroupData::Value2},
    };
    return columns;
}

}  // namespace Osvek::NetworkCommon
