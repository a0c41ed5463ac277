#pragma once
// The rendering data that UI decoration and effects set and that a drawing backend reads: shaders
// found by name, materials with their render queue, properties, tags and keywords, renderers with
// shared and per-object materials, and particle systems. Data only: nothing here draws.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Texture.h"

namespace ui {

struct Shader {
    std::string name;
    int renderQueue = 2000;  // the queue of materials that set none

    // The shader registered under `name` (Register replaces), or null. Shaders are shared by name
    // for the life of the process, as the build's shaders are.
    static std::shared_ptr<const Shader> Find(std::string_view name);
    static std::shared_ptr<const Shader> Register(std::string name, int renderQueue = 2000);
};

class Material {
public:
    std::string name;
    std::shared_ptr<const Shader> shader;

    // -1 until set: the shader's queue applies.
    int renderQueue() const { return m_renderQueue >= 0 ? m_renderQueue : shader ? shader->renderQueue : 2000; }
    void renderQueue(int queue) { m_renderQueue = queue; }
    int rawRenderQueue() const { return m_renderQueue; }

    // Declares a property the shader has; only declared properties take values.
    void AddProperty(std::string property) { m_properties.insert(std::move(property)); }
    bool HasProperty(std::string_view property) const { return m_properties.contains(std::string(property)); }
    void SetInt(std::string_view property, int value);
    void SetFloat(std::string_view property, float value);
    void SetTexture(std::string_view property, std::shared_ptr<const engine::Texture> texture);
    int GetInt(std::string_view property) const;
    float GetFloat(std::string_view property) const;
    std::shared_ptr<const engine::Texture> GetTexture(std::string_view property) const;

    void SetOverrideTag(std::string tag, std::string value) { m_tags[std::move(tag)] = std::move(value); }
    std::string GetTag(std::string_view tag) const;
    void EnableKeyword(std::string keyword) { m_keywords.insert(std::move(keyword)); }
    void DisableKeyword(std::string_view keyword) { m_keywords.erase(std::string(keyword)); }
    bool IsKeywordEnabled(std::string_view keyword) const { return m_keywords.contains(std::string(keyword)); }

private:
    int m_renderQueue = -1;
    std::set<std::string> m_properties;
    std::map<std::string, int, std::less<>> m_ints;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, std::shared_ptr<const engine::Texture>, std::less<>> m_textures;
    std::map<std::string, std::string, std::less<>> m_tags;
    std::set<std::string> m_keywords;
};

// Draws a mesh or particles with materials. `sharedMaterials` are shared with other renderers;
// `material()` gives this renderer its own copy of the first one on first use.
class Renderer : public engine::Component {
public:
    bool enabled = true;
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    std::shared_ptr<Material> material();
    bool HasOwnMaterial() const { return m_ownMaterial != nullptr; }

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::shared_ptr<Material> m_ownMaterial;
};

// A particle effect: what a backend needs to know is whether and how often it was started.
class ParticleSystem : public engine::Behaviour {
public:
    void Play();
    void Stop() { m_isPlaying = false; }
    bool isPlaying() const { return m_isPlaying; }
    int PlayCount() const { return m_playCount; }
    // The renderer on the same object, or null.
    Renderer* renderer() const { return GetComponent<Renderer>(); }

private:
    bool m_isPlaying = false;
    int m_playCount = 0;
};

}  // namespace ui
