/*
 * Stores property values by name, apart from the shader that declares them. Getters return
 * whatever was set, or a default, without asking the shader; only DrawColor combines the two.
 */
#include "platform/engine/Material.h"

namespace engine {

Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : m_name(std::move(name)), m_shader(std::move(shader)) {}

std::shared_ptr<Material> Material::Clone(const Material& source) {
    // The copy constructor duplicates the value maps but shares the shader and textures through
    // their pointers, so later Set calls on the copy leave the source alone.
    auto copy = std::make_shared<Material>(source);
    copy->m_name = source.m_name + " (Instance)";
    return copy;
}

Color Material::GetColor(std::string_view property) const {
    const auto it = m_colors.find(property);
    return it != m_colors.end() ? it->second : Color::White();
}

Vector4 Material::GetVector(std::string_view property) const {
    const auto it = m_vectors.find(property);
    return it != m_vectors.end() ? it->second : Vector4{};
}

float Material::GetFloat(std::string_view property) const {
    const auto it = m_floats.find(property);
    return it != m_floats.end() ? it->second : 0.0f;
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
    const auto it = m_textures.find(property);
    return it != m_textures.end() ? it->second : nullptr;
}

Color Material::DrawColor() const {
    // Being declared is not enough: an unset "_BaseColor" would read as white and hide a "_Color"
    // that was set.
    if (HasProperty("_BaseColor") && m_colors.contains("_BaseColor")) return GetColor("_BaseColor");
    if (HasProperty("_Color")) return GetColor("_Color");
    return Color::White();
}

}  // namespace engine
