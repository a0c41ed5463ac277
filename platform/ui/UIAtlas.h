#pragma once
// A sprite atlas: a texture that holds many sprites, each known by name.

#include <set>
#include <string>
#include <string_view>

namespace ui {

class UIAtlas {
public:
    explicit UIAtlas(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    void AddSprite(std::string spriteName) { m_sprites.insert(std::move(spriteName)); }
    bool HasSprite(std::string_view spriteName) const { return m_sprites.contains(spriteName); }

private:
    std::string m_name;
    std::set<std::string, std::less<>> m_sprites;
};

}  // namespace ui
