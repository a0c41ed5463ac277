#pragma once
// A loaded scene: a name and its root objects in the scene's own order.

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    // The live root objects, in order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const { return static_cast<int>(m_roots.size()); }

private:
    friend class World;
    friend class Transform;
    friend class SceneManager;
    std::string m_name;
    bool m_loaded = true;
    std::vector<GameObject*> m_roots;
};

}  // namespace engine
