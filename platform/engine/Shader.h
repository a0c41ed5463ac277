#pragma once
// A shader: a name and the properties it declares (a material "has" a property when its shader
// declares it). The built-in shaders are fixed; Find answers null for any other name, as a shader
// missing from a build does.
//
//   "Lit"                                   _Color, _BaseColor, _MainTex   lit by the scene's lights
//   "Unlit"                                 _Color, _MainTex
//   "Overlay"                               _BaseColor                     drawn over, unlit
//   "Custom/TransparentWithZWriteAndAlpha"  _Color                         lit, blended, writes depth
//   "Line"                                  _Color, _Tiling
//   "Particles"                             _Color, _MainTex               unlit, blended

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ShaderPropertyType { Color, Vector, Float, Texture };

class Shader {
public:
    struct Property {
        std::string name;
        ShaderPropertyType type;
    };

    // The built-in shader of that name, or null.
    static std::shared_ptr<const Shader> Find(std::string_view name);

    Shader(std::string name, std::vector<Property> properties, bool lit, bool blended, bool depthWrite)
        : m_name(std::move(name)),
          m_properties(std::move(properties)),
          m_lit(lit),
          m_blended(blended),
          m_depthWrite(depthWrite) {}

    const std::string& Name() const { return m_name; }
    const std::vector<Property>& Properties() const { return m_properties; }
    bool Declares(std::string_view property) const;
    // How the drawing backend draws it.
    bool Lit() const { return m_lit; }
    bool Blended() const { return m_blended; }
    bool DepthWrite() const { return m_depthWrite; }

private:
    std::string m_name;
    std::vector<Property> m_properties;
    bool m_lit;
    bool m_blended;
    bool m_depthWrite;
};

}  // namespace engine
