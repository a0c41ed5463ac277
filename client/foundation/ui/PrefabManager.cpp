/*
 * Loads prefabs on request and keeps one instance per name, in one registry for panels and another
 * for other components. Both getters refuse once the manager is destroyed, then try the registry,
 * and otherwise load, check the component type and record the instance. The camera found in
 * OnAwake supplies the default parent, so OnAwake has to run before the first load without a
 * parent.
 */
#include "client/foundation/ui/PrefabManager.h"

#include "client/foundation/Utility.h"
#include "client/foundation/ui/FontManager.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"

namespace client {

void PrefabManager::OnAwake() {
    if (!UI2DCamera) {
        if (ui::UIRoot* root = ui::UIRoot::Find())
            UI2DCamera = root->GetGameObject()->GetComponentInChildren<engine::Camera>();
    }
    if (engine::Camera* camera = UI2DCamera.Get()) tranUI2DCamear = camera->GetTransform();
    // The flag is not a member of the instance, so it has to be cleared when a new manager follows
    // a destroyed one.
    m_isOnDestroyed() = false;
}

void PrefabManager::OnDestroy() {
    m_isOnDestroyed() = true;
}

ui::UICamera* PrefabManager::UICamera() {
    PrefabManager* self = Instance();
    if (!self) return nullptr;
    // A failed lookup is not remembered, so the next call tries again.
    if (!self->m_UICamera)
        if (engine::Camera* camera = self->UI2DCamera.Get())
            self->m_UICamera = camera->GetComponent<ui::UICamera>();
    return self->m_UICamera.Get();
}

float PrefabManager::NotchOffset() {
    PrefabManager* self = Instance();
    if (!self) return Utility::TryGetFloat(PLAYERPREFS_NOTCH_OFFSET, 0);
    // The optional tells "not read yet" from a stored offset of 0, so the preference is read once
    // per manager.
    if (!self->m_notchOffset) self->m_notchOffset = Utility::TryGetFloat(PLAYERPREFS_NOTCH_OFFSET, 0);
    return *self->m_notchOffset;
}

void PrefabManager::NotchOffset(float value) {
    // Cache and preference change together, or the getter would go on returning the old offset.
    if (PrefabManager* self = Instance()) self->m_notchOffset = value;
    Utility::TrySetFloat(PLAYERPREFS_NOTCH_OFFSET, value);
}

engine::GameObject* PrefabManager::Load(const std::string& name, engine::Transform* parent,
                                        std::optional<engine::Vector3> position) const {
    return Utility::InstantiatePanel(std::string(kPrefabFolder) + name,
                                     parent ? parent : tranUI2DCamear.Get(),
                                     position.value_or(engine::Vector3::Zero()));
}

UIPopupPanel* PrefabManager::GetPanel(const std::string& name, engine::Transform* parent,
                                      std::optional<engine::Vector3> position, PanelOf panelOf) {
    if (m_isOnDestroyed()) return nullptr;
    PrefabManager* self = Instance();
    if (!self) return nullptr;
    if (auto it = self->m_dicPopupPanel.find(name); it != self->m_dicPopupPanel.end()) {
        // A panel already loaded keeps its place: parent and position count only on the first
        // load.
        if (UIPopupPanel* panel = it->second.Get()) return panel;  // the caller's cast refuses another type
        self->m_dicPopupPanel.erase(it);                           // destroyed from outside: load it again
    }
    engine::GameObject* go = self->Load(name, parent, position);
    if (!go) return nullptr;
    UIPopupPanel* panel = panelOf(*go);
    if (!panel) {
        // The instance is of no use without the wanted component; it is not recorded, so a later
        // request loads again.
        engine::Object::DestroyImmediate(go);
        return nullptr;
    }
    self->m_dicPopupPanel.emplace(name, panel);
    for (ui::UILabel* label : go->GetComponentsInChildren<ui::UILabel>(true)) {
        if (label->ignoreFontChange) continue;
        engine::GameObject* labelObject = label->GetGameObject();
        FontChanger* changer = labelObject->GetComponent<FontChanger>();
        // A changer already on the object is reused rather than doubled.
        if (!changer) changer = labelObject->AddComponent<FontChanger>();
        if (changer) changer->AddChangeFont(label);
    }
    return panel;
}

engine::Component* PrefabManager::GetComponentPrefab(const std::string& name, engine::Transform* parent,
                                                     std::optional<engine::Vector3> position,
                                                     ComponentOf componentOf) {
    if (m_isOnDestroyed()) return nullptr;
    PrefabManager* self = Instance();
    if (!self) return nullptr;
    // The registries are separate, so the same name asked for through GetPanel and here gives two
    // instances.
    if (auto it = self->m_dicPrefab.find(name); it != self->m_dicPrefab.end()) {
        if (engine::Component* c = it->second.Get()) return c;
        // emplace does not replace an existing key, so a dead entry left here would keep the new
        // instance from being recorded.
        self->m_dicPrefab.erase(it);
    }
    engine::GameObject* go = self->Load(name, parent, position);
    if (!go) return nullptr;
    engine::Component* component = componentOf(*go);
    if (!component) {
        engine::Object::DestroyImmediate(go);
        return nullptr;
    }
    self->m_dicPrefab.emplace(name, component);
    return component;
}

}  // namespace client
