/*
 * Ties each material texture slot to its shader property name and keyword through one constant
 * table, and builds the records that name a texture for a slot. The lookups scan that table in
 * both directions, slot to text and property to slot, and change no state. A value without a row
 * gives an empty view or None, not an error.
 */
#include "client/content/AssetMatData.h"

#include <array>

namespace VRAXAssets {

namespace {

struct Slot {
    MatTexType type;
    std::string_view property;
    std::string_view keyword;
};

// Albedo and CT have an empty keyword, so an empty GetPropertyKeyword result does not prove that
// the slot is unknown.
constexpr std::array<Slot, 7> kSlots{{
    {MatTexType::Albedo, "_MainTex", ""},
    {MatTexType::Normal, "_BumpMap", "_NORMALMAP"},
    {MatTexType::Metallic, "_MetallicGlossMap", "_METALLICGLOSSMAP"},
    {MatTexType::AO, "_OcclusionMap", "_OcclusionMap"},
    {MatTexType::CT, "_CTMap", ""},
    {MatTexType::DetailAlbedo, "_DetailAlbedoMap", "_DetailAlbedoMap"},
    {MatTexType::DetailNormal, "_DetailNormalMap", "_DetailNormalMap"},
}};

}  // namespace

std::shared_ptr<AssetMatData> AssetMatData::GetNewData(MatTexType type, const std::string& tex_name,
                                                       bool use_alpha) {
    if (tex_name.empty() || tex_name == "-") return nullptr;
    auto data = std::make_shared<AssetMatData>();
    data->type = type;
    data->name = tex_name;
    data->useAlpha = use_alpha;
    return data;
}

std::string_view AssetMatData::GetPropertyName(MatTexType type) noexcept {
    for (const Slot& slot : kSlots)
        if (slot.type == type) return slot.property;
    return {};
}

std::string_view AssetMatData::GetPropertyKeyword(MatTexType type) noexcept {
    for (const Slot& slot : kSlots)
        if (slot.type == type) return slot.keyword;
    return {};
}

MatTexType AssetMatData::GetTexTypeFromProperty(std::string_view property) noexcept {
    for (const Slot& slot : kSlots)
        if (slot.property == property) return slot.type;
    return MatTexType::None;
}

}  // namespace VRAXAssets
