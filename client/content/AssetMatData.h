#pragma once
// One texture slot of a material to fill from a bundle, and the slots' material properties and
// shader keywords.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/ContentAsset.h"

namespace VRAXAssets {

enum class MatTexType : std::int32_t {
    None = 0,
    Albedo = 2,
    Normal = 4,
    Metallic = 8,
    AO = 16,
    CT = 32,
    DetailAlbedo = 64,
    DetailNormal = 128,
};

class AssetMatData {
public:
    MatTexType type = MatTexType::None;
    std::string name;
    engine::AssetHandle tex;
    bool useAlpha = false;

    // None for an empty name or "-".
    [[nodiscard]] static std::shared_ptr<AssetMatData> GetNewData(MatTexType type,
                                                                  const std::string& tex_name,
                                                                  bool use_alpha);
    // "_MainTex", "_BumpMap", ...; empty for None and any other value.
    [[nodiscard]] static std::string_view GetPropertyName(MatTexType type) noexcept;
    [[nodiscard]] static std::string_view GetPropertyKeyword(MatTexType type) noexcept;
    // The slot of exactly one of the seven property names; None for any other text.
    [[nodiscard]] static MatTexType GetTexTypeFromProperty(std::string_view property) noexcept;
};

}  // namespace VRAXAssets
