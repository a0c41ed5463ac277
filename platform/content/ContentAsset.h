#pragma once
// An asset of a bundle or of the built-in resources: a typed, named block of bytes. Handles are
// shared; an asset whose bundle was unloaded together with its objects reads as gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace engine {

class GameObject;

// The engine types an asset can have. Text assets are binary-safe.
enum class AssetType {
    Unknown,
    TextAsset,
    Texture2D,
    Material,
    AudioClip,
    AnimationClip,
    Font,
    Shader,
    GameObject,
    Settings
};

// "TextAsset", "Texture2D", ...; "Unknown" for Unknown.
[[nodiscard]] std::string_view AssetTypeName(AssetType type) noexcept;
// The type of a manifest type name; none for a name that is no type.
[[nodiscard]] std::optional<AssetType> AssetTypeFromName(std::string_view name) noexcept;
// The type of a file by its extension: ".bytes"/".txt" text, ".tex" texture, ".mat.json" material,
// ".prefab.json" object template, ".wav" audio, ".anim.json" animation, ".font" font, ".shader"
// shader, ".asset.json" settings asset; Unknown for any other.
[[nodiscard]] AssetType AssetTypeFromFileName(std::string_view fileName) noexcept;
// The extension that AssetTypeFromFileName maps to `type` (".bytes" for text).
[[nodiscard]] std::string_view AssetTypeExtension(AssetType type) noexcept;

class ContentAsset {
public:
    ContentAsset(std::string name, AssetType type, std::vector<std::uint8_t> bytes)
        : m_name(std::move(name)), m_type(type), m_bytes(std::move(bytes)) {}

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] AssetType Type() const noexcept { return m_type; }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const noexcept { return m_bytes; }
    [[nodiscard]] std::string Text() const { return {m_bytes.begin(), m_bytes.end()}; }
    // The bytes read as JSON (document order kept); none when they are not JSON.
    [[nodiscard]] std::optional<nlohmann::ordered_json> Json() const;

    [[nodiscard]] bool IsAlive() const noexcept { return m_alive; }
    void Destroy() noexcept { m_alive = false; }

    // A template asset may stand for a live, inactive scene object prepared from it (a copy with
    // its script data applied); copies of the asset are then made from that object.
    [[nodiscard]] GameObject* PreparedObject() const;
    void SetPreparedObject(GameObject* object);

private:
    std::string m_name;
    AssetType m_type;
    std::vector<std::uint8_t> m_bytes;
    bool m_alive = true;
    Ref<Object> m_prepared;
};

using AssetHandle = std::shared_ptr<ContentAsset>;

}  // namespace engine
