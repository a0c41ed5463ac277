/*
 * Maps asset types to names and file extensions through one table, and gives an asset's bytes as
 * JSON or its prepared scene object. The lookups take the first matching row, so row order decides
 * whenever a type or a suffix fits more than one.
 */
#include "platform/content/ContentAsset.h"

#include <array>
#include <utility>

#include "platform/engine/GameObject.h"

namespace engine {

namespace {

struct TypeRow {
    AssetType type;
    std::string_view name;
    std::string_view extension;
};

// Longer extensions first, so that ".mat.json" wins over a plain ".json".
constexpr std::array<TypeRow, 10> kTypes{{
    {AssetType::Material, "Material", ".mat.json"},
    {AssetType::GameObject, "GameObject", ".prefab.json"},
    {AssetType::AnimationClip, "AnimationClip", ".anim.json"},
    {AssetType::Settings, "Settings", ".asset.json"},
    {AssetType::TextAsset, "TextAsset", ".bytes"},
    {AssetType::TextAsset, "TextAsset", ".txt"},
    {AssetType::Texture2D, "Texture2D", ".tex"},
    {AssetType::AudioClip, "AudioClip", ".wav"},
    {AssetType::Font, "Font", ".font"},
    {AssetType::Shader, "Shader", ".shader"},
}};

}  // namespace

std::string_view AssetTypeName(AssetType type) noexcept {
    for (const TypeRow& row : kTypes)
        if (row.type == type) return row.name;
    return "Unknown";
}

// The table has no row for Unknown, so the text "Unknown" gives none, just like a name that is no
// type.
std::optional<AssetType> AssetTypeFromName(std::string_view name) noexcept {
    for (const TypeRow& row : kTypes)
        if (row.name == name) return row.type;
    return std::nullopt;
}

AssetType AssetTypeFromFileName(std::string_view fileName) noexcept {
    // The name must be longer than the extension: "a.txt" is text, while ".txt" alone is Unknown.
    // The comparison is case-sensitive.
    for (const TypeRow& row : kTypes)
        if (fileName.size() > row.extension.size() && fileName.ends_with(row.extension)) return row.type;
    return AssetType::Unknown;
}

// TextAsset has two rows, and the first one makes ".bytes" its extension.
std::string_view AssetTypeExtension(AssetType type) noexcept {
    for (const TypeRow& row : kTypes)
        if (row.type == type) return row.extension;
    return {};
}

GameObject* ContentAsset::PreparedObject() const {
    return dynamic_cast<GameObject*>(m_prepared.Get());
}

void ContentAsset::SetPreparedObject(GameObject* object) {
    m_prepared = object;
}

std::optional<nlohmann::ordered_json> ContentAsset::Json() const {
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value,
    // which becomes none.
    auto parsed = nlohmann::ordered_json::parse(m_bytes.begin(), m_bytes.end(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace engine
