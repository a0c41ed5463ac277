#pragma once
// A template (the engine's prefab) built in code: a builder that fills a fresh root object with
// components and children. Templates are registered under their resource path ("UI/Prefabs/PanelX")
// and instantiated by building them again.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

class Template {
public:
    using Builder = std::function<void(GameObject& root)>;
    Template(std::string path, Builder builder) : m_path(std::move(path)), m_builder(std::move(builder)) {}

    const std::string& Path() const { return m_path; }
    // The last element of the path, the name of the template's root object.
    std::string Name() const { return m_path.substr(m_path.find_last_of('/') + 1); }
    void Build(GameObject& root) const {
        if (m_builder) m_builder(root);
    }

private:
    std::string m_path;
    Builder m_builder;
};

}  // namespace engine
