#pragma once
// Screens and popups by type. A panel is built on its first request, from "UI/Prefabs/<name>", inactive
// under the 2D UI camera, and the same instance is handed out from then on. Also keeps the 2D UI camera
// and the notch offset.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/Camera.h"
#include "platform/engine/TypeName.h"
#include "platform/ui/UICamera.h"

namespace client {

class PrefabManager : public MonoObjectSingletonInScene<PrefabManager> {
public:
    static constexpr std::string_view PLAYERPREFS_NOTCH_OFFSET = "playerprefs_notch_offset";
    static constexpr std::string_view kPrefabFolder = "UI/Prefabs/";

    engine::Ref<engine::Camera> UI2DCamera;

    // The panel of that name (the type's name when empty), loaded on first use under `parent` (the
    // UI camera's transform when none) at `position` (zero when none); null when the manager is
    // gone, the template is missing or its panel is not a T.
    template <class T>
    static T* Get(std::string name = "", engine::Transform* parent = nullptr,
                  std::optional<engine::Vector3> position = std::nullopt) {
        if (name.empty()) name = std::string(engine::TypeName<T>());
        return dynamic_cast<T*>(GetPanel(name, parent, position, [](engine::GameObject& go) -> UIPopupPanel* {
            return go.GetComponent<T>();
        }));
    }
    // The same over the registry of other UI components, without font changers.
    template <class T>
    static T* GetPrefab(std::string name = "", engine::Transform* parent = nullptr,
                        std::optional<engine::Vector3> position = std::nullopt) {
        if (name.empty()) name = std::string(engine::TypeName<T>());
        return dynamic_cast<T*>(GetComponentPrefab(
            name, parent, position,
            [](engine::GameObject& go) -> engine::Component* { return go.GetComponent<T>(); }));
    }

    static ui::UICamera* UICamera();
    static float NotchOffset();
    static void NotchOffset(float value);
    static bool IsOnDestroyed() { return m_isOnDestroyed(); }

    // The loaded panels, by name (tests and the demo).
    const std::map<std::string, engine::Ref<UIPopupPanel>, std::less<>>& Panels() const {
        return m_dicPopupPanel;
    }

    void OnAwake() override;
    void OnDestroy() override;

private:
    using PanelOf = UIPopupPanel* (*)(engine::GameObject&);
    using ComponentOf = engine::Component* (*)(engine::GameObject&);
    static UIPopupPanel* GetPanel(const std::string& name, engine::Transform* parent,
                                  std::optional<engine::Vector3> position, PanelOf panelOf);
    static engine::Component* GetComponentPrefab(const std::string& name, engine::Transform* parent,
                                                 std::optional<engine::Vector3> position,
                                                 ComponentOf componentOf);
    // The template's instance, inactive, or null.
    engine::GameObject* Load(const std::string& name, engine::Transform* parent,
                             std::optional<engine::Vector3> position) const;

    engine::Ref<ui::UICamera> m_UICamera;
    engine::Ref<engine::Transform> tranUI2DCamear;
    std::optional<float> m_notchOffset;
    std::map<std::string, engine::Ref<UIPopupPanel>, std::less<>> m_dicPopupPanel;
    std::map<std::string, engine::Ref<engine::Component>, std::less<>> m_dicPrefab;
    struct IsOnDestroyedSlot {
        bool Value = false;
    };
    [[nodiscard]] static bool& m_isOnDestroyed() noexcept { return CurrentSlot<IsOnDestroyedSlot>().Value; }
};

}  // namespace client
