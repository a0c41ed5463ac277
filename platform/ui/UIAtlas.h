#pragma once
// A sprite atlas: a texture that holds many sprites, each known by name, with the rectangle it
// covers in the texture (pixels, from the top left). A sprite added without a rectangle covers the
// whole texture; an atlas without a texture draws its sprites as plain rectangles of their colour.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace ui {

class UIAtlas {
public:
    explicit UIAtlas(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    void AddSprite(std::string spriteName) {
        m_sprites.insert_or_assign(std::move(spriteName), std::nullopt);
    }
    void AddSprite(std::string spriteName, engine::Rect rect) {
        m_sprites.insert_or_assign(std::move(spriteName), rect);
    }
    bool HasSprite(std::string_view spriteName) const { return m_sprites.contains(spriteName); }
    // The sprite's rectangle in the texture: its own, else the whole texture; none for an unknown
    // sprite or an atlas without a texture.
    std::optional<engine::Rect> SpriteRect(std::string_view spriteName) const {
        const auto it = m_sprites.find(spriteName);
        if (it == m_sprites.end() || !texture) return std::nullopt;
        if (it->second) return it->second;
        return engine::Rect(0, 0, static_cast<float>(texture->Width()),
                            static_cast<float>(texture->Height()));
    }

    std::shared_ptr<const engine::Texture> texture;

private:
    std::string m_name;
    std::map<std::string, std::optional<engine::Rect>, std::less<>> m_sprites;
};

}  // namespace ui
