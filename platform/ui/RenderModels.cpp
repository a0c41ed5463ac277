/*
 * Holds the shader registry and the parts of materials, renderers and particle systems that need
 * more than a line. Materials drop values for properties they have not declared, and a renderer
 * swaps its shared first material for a private copy when one is asked for.
 */
#include "platform/ui/RenderModels.h"

#include "platform/engine/GameObject.h"

namespace ui {
namespace {

std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& Shaders() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;
    return shaders;
}

template <class M, class V>
void SetIfDeclared(const Material& m, M& values, std::string_view property, V value) {
    // An undeclared property is skipped silently and later reads back as the getter's fallback.
    if (m.HasProperty(property)) values[std::string(property)] = std::move(value);
}

template <class M>
auto GetOr(const M& values, std::string_view property, typename M::mapped_type fallback) {
    auto it = values.find(property);
    return it == values.end() ? fallback : it->second;
}

}  // namespace

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : it->second;
}

std::shared_ptr<const Shader> Shader::Register(std::string name, int renderQueue) {
    auto shader = std::make_shared<const Shader>(Shader{name, renderQueue});
    // Replaces only the registry entry: materials that hold the earlier shader keep it alive and
    // go on using it. The name was copied above, so it can be moved here.
    Shaders()[std::move(name)] = shader;
    return shader;
}

void Material::SetInt(std::string_view property, int value) {
    SetIfDeclared(*this, m_ints, property, value);
}
void Material::SetFloat(std::string_view property, float value) {
    SetIfDeclared(*this, m_floats, property, value);
}
void Material::SetTexture(std::string_view property, std::shared_ptr<const engine::Texture> texture) {
    SetIfDeclared(*this, m_textures, property, std::move(texture));
}
int Material::GetInt(std::string_view property) const {
    return GetOr(m_ints, property, 0);
}
float Material::GetFloat(std::string_view property) const {
    return GetOr(m_floats, property, 0.0f);
}
std::shared_ptr<const engine::Texture> Material::GetTexture(std::string_view property) const {
    return GetOr(m_textures, property, nullptr);
}
std::string Material::GetTag(std::string_view tag) const {
    return GetOr(m_tags, tag, std::string());
}

std::shared_ptr<Material> Renderer::material() {
    if (!m_ownMaterial) {
        const std::shared_ptr<Material> shared = sharedMaterial();
        // Copies the values and properties, but shader and textures stay shared through their
        // pointers. Without a first material the copy starts from an empty one.
        m_ownMaterial = std::make_shared<Material>(shared ? *shared : Material{});
        if (shared) m_ownMaterial->name = shared->name + " (Instance)";
        if (sharedMaterials.empty()) sharedMaterials.push_back(m_ownMaterial);
        else sharedMaterials[0] = m_ownMaterial;
    }
    return m_ownMaterial;
}

std::unique_ptr<engine::Component> Renderer::Clone() const {
    auto copy = std::make_unique<Renderer>();
    copy->enabled = enabled;
    // Copies the pointers only, and the clone starts without a material of its own. If the source
    // had one, both use it until the clone calls material(), which then copies it again.
    copy->sharedMaterials = sharedMaterials;
    return copy;
}

void ParticleSystem::Play() {
    m_isPlaying = true;
    // Counts every call, also while already playing, so a backend can notice a restart that the
    // flag alone would not show.
    ++m_playCount;
}

}  // namespace ui
