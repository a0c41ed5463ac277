#pragma once
// A material: a shader and the values of its named properties (colours, vectors, floats and
// textures). Materials are shared between renderers through shared_ptr; a renderer's own instance
// is a clone (Renderer::material). A value set for a property that the shader does not declare is
// kept, but HasProperty tells the truth about the shader and drawing ignores it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

namespace engine {

class Material {
public:
    // A material of the shader; with a null shader it declares nothing.
    explicit Material(std::shared_ptr<const Shader> shader, std::string name = "New Material");
    // A copy of `source` (shader and values) named after it with " (Instance)".
    static std::shared_ptr<Material> Clone(const Material& source);

    const std::string& name() const { return m_name; }
    void name(std::string value) { m_name = std::move(value); }
    const std::shared_ptr<const Shader>& shader() const { return m_shader; }
    // Changing the shader keeps the values set so far.
    void shader(std::shared_ptr<const Shader> value) { m_shader = std::move(value); }
    int renderQueue = 2000;

    bool HasProperty(std::string_view property) const { return m_shader && m_shader->Declares(property); }

    void SetColor(std::string_view property, Color value) { m_colors[std::string(property)] = value; }
    // The value set, else white.
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, Vector4 value) { m_vectors[std::string(property)] = value; }
    Vector4 GetVector(std::string_view property) const;
    void SetFloat(std::string_view property, float value) { m_floats[std::string(property)] = value; }
    float GetFloat(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<const Texture> value) {
        m_textures[std::string(property)] = std::move(value);
    }
    std::shared_ptr<const Texture> GetTexture(std::string_view property) const;

    // Integers are kept as floats, as shaders read them.
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    // Shader tags overridden by the material ("RenderType"); "" when not set.
    void SetOverrideTag(std::string tag, std::string value) { m_tags[std::move(tag)] = std::move(value); }
    std::string GetTag(std::string_view tag) const {
        auto it = m_tags.find(tag);
        return it == m_tags.end() ? std::string() : it->second;
    }
    // Shader keywords switched on for this material.
    void EnableKeyword(std::string keyword) { m_keywords.insert(std::move(keyword)); }
    void DisableKeyword(std::string_view keyword) {
        if (auto it = m_keywords.find(keyword); it != m_keywords.end()) m_keywords.erase(it);
    }
    bool IsKeywordEnabled(std::string_view keyword) const {
        return m_keywords.find(keyword) != m_keywords.end();
    }

    // The main colour: "_Color".
    Color color() const { return GetColor("_Color"); }
    void color(Color value) { SetColor("_Color", value); }
    // The colour drawing uses: "_BaseColor" when the shader declares it and it is set, else
    // "_Color" when declared, else white.
    Color DrawColor() const;

private:
    std::string m_name;
    std::shared_ptr<const Shader> m_shader;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, Vector4, std::less<>> m_vectors;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> m_textures;
    std::map<std::string, std::string, std::less<>> m_tags;
    std::set<std::string, std::less<>> m_keywords;
};

}  // namespace engine
