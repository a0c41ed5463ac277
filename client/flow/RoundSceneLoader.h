#pragma once
// Loads a round's map scene additively: the scene's activation is held back until the engine
// reports 90 %, and the load moves on only when it is asked whether it is complete; once the scene
// is there its directional lights go into the caller's list. Clearing a held load lets it finish,
// so that a scene is never left half-loaded.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Light.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"

namespace client {

using LightList = std::vector<engine::Ref<engine::Light>>;

class IRoundSceneLoader {
public:
    virtual ~IRoundSceneLoader() = default;
    /// Starts the additive load of `sceneName`; its lights go into `lights` (kept by the caller).
    virtual void LoadAsync(const std::string& sceneName, LightList& lights,
                           const std::string& subMapName) = 0;
    /// Whether the load is complete; asking advances a load held at 90 %.
    virtual bool IsLoadComplete() = 0;
    virtual void Clear() = 0;
    /// The load's progress from 0 to 1.
    [[nodiscard]] virtual float GetProgress() const = 0;
    /// A load of this scene is under way (a cleared one included) and has not yet finished.
    [[nodiscard]] virtual bool IsSceneLoading(const std::string& sceneName) const = 0;
    /// A fresh copy of the map's sub-map data, when it has any.
    virtual void CreateSubMapData() = 0;
};

/// The loader over the engine's scene manager (a map without sub-map data).
class RoundSceneLoader final : public IRoundSceneLoader {
public:
    void LoadAsync(const std::string& sceneName, LightList& lights, const std::string& subMapName) override;
    bool IsLoadComplete() override;
    void Clear() override;
    [[nodiscard]] float GetProgress() const override;
    [[nodiscard]] bool IsSceneLoading(const std::string& sceneName) const override;
    void CreateSubMapData() override {}

private:
    struct Released {
        std::string Name;
        std::shared_ptr<engine::AsyncOperation> Op;
    };
    std::vector<Released> m_released;  // cleared loads, left to finish
    std::string m_assetname;
    std::shared_ptr<engine::AsyncOperation> m_op;
    LightList* m_listLight = nullptr;
    bool m_complete = false;
};

}  // namespace client
