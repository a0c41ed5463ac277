/*
 * Holds a fixed table of built-in shaders, each with its declared properties, and finds them by
 * name. The table is built on the first lookup and lives until the program ends, so lookups of one
 * name share the same immutable shader.
 */
#include "platform/engine/Shader.h"

#include <algorithm>

namespace engine {

namespace {

const std::vector<std::shared_ptr<const Shader>>& BuiltIn() {
    using T = ShaderPropertyType;
    // A function-local static is initialized once, even if several threads make the first call
    // together.
    static const std::vector<std::shared_ptr<const Shader>> shaders{
        std::make_shared<const Shader>(
            "Lit",
            std::vector<Shader::Property>{
                {"_Color", T::Color}, {"_BaseColor", T::Color}, {"_MainTex", T::Texture}},
            true, false, true),
        std::make_shared<const Shader>(
            "Unlit", std::vector<Shader::Property>{{"_Color", T::Color}, {"_MainTex", T::Texture}}, false,
            false, true),
        std::make_shared<const Shader>("Overlay", std::vector<Shader::Property>{{"_BaseColor", T::Color}},
                                       false, true, false),
        std::make_shared<const Shader>("Custom/TransparentWithZWriteAndAlpha",
                                       std::vector<Shader::Property>{{"_Color", T::Color}}, true, true, true),
        std::make_shared<const Shader>(
            "Line", std::vector<Shader::Property>{{"_Color", T::Color}, {"_Tiling", T::Vector}}, false, true,
            true),
        std::make_shared<const Shader>(
            "Particles", std::vector<Shader::Property>{{"_Color", T::Color}, {"_MainTex", T::Texture}}, false,
            true, false),
    };
    return shaders;
}

}  // namespace

// Compares whole names with case, so "lit" does not find "Lit" and gives null.
std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    for (const auto& s : BuiltIn())
        if (s->Name() == name) return s;
    return nullptr;
}

// Checks the name only, not the type: "_Tiling" is declared by "Line" but not by "Lit".
bool Shader::Declares(std::string_view property) const {
    return std::any_of(m_properties.begin(), m_properties.end(),
                       [&](const Property& p) { return p.name == property; });
}

}  // namespace engine
