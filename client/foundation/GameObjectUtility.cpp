/*
 * Applies changes to scene objects, widgets and input handlers once Present has found the target
 * non-null and alive. The plain setters and getters test their target directly, while the event
 * setters go through ListenerOf, which makes the same test and yields null for a missing target. A
 * skipped call reports nothing, so the caller cannot tell it from one that took effect.
 */
#include "client/foundation/GameObjectUtility.h"

namespace client {

void GameObjectUtility::SafeSetActive(engine::GameObject* target, bool isActive) {
    if (Present(target)) target->SetActive(isActive);
}

void GameObjectUtility::SafeSetActive(engine::Transform* target, bool isActive) {
    if (Present(target)) target->GetGameObject()->SetActive(isActive);
}

// Overload resolution goes by the static type: a panel passed as engine::Component* lands here and
// has its object switched directly, without running its own SetActive override.
void GameObjectUtility::SafeSetActive(engine::Component* target, bool isActive) {
    if (Present(target)) target->GetGameObject()->SetActive(isActive);
}

void GameObjectUtility::SafeSetActive(MonoBehaviourObject* target, bool isActive) {
    if (Present(target)) target->SetActive(isActive);
}

// Changes the flag of this one behaviour; the object's active flag is not touched here.
void GameObjectUtility::SafeSetEnable(engine::Behaviour* target, bool enable) {
    if (Present(target)) target->SetEnabled(enable);
}

// Parents are not consulted, so an object whose own flag is set gives true even under an inactive
// parent.
bool GameObjectUtility::IsSafeActive(const engine::GameObject* target) {
    return Present(target) && target->ActiveSelf();
}

bool GameObjectUtility::IsSafeActive(const engine::Transform* target) {
    return Present(target) && target->GetGameObject()->ActiveSelf();
}

void GameObjectUtility::SafeText(ui::UILabel* label, std::string text) {
    if (Present(label)) label->text(std::move(text));
}

// An empty result is ambiguous: the label may be missing or its text may be empty.
std::string GameObjectUtility::SafeGetText(const ui::UILabel* label) {
    return Present(label) ? label->text() : std::string();
}

void GameObjectUtility::SafeColor(ui::UIWidget* widget, engine::Color color) {
    if (Present(widget)) widget->color = color;
}

// The value is passed on as given, with no clamping at this level.
void GameObjectUtility::SafeValue(ui::UIProgressBar* progressBar, float value) {
    if (Present(progressBar)) progressBar->value(value);
}

void GameObjectUtility::SafeSpriteName(ui::UISprite* sprite, std::string name) {
    if (Present(sprite)) sprite->spriteName(std::move(name));
}

// A null mainTexture leaves the present texture in place, so this call cannot be used to clear the
// widget. Ownership is shared through the pointer.
void GameObjectUtility::SafeMainTexture(ui::UITexture* texture,
                                        std::shared_ptr<const engine::Texture> mainTexture) {
    if (Present(texture) && mainTexture) texture->mainTexture = std::move(mainTexture);
}

void GameObjectUtility::SafeSetFOV(engine::Camera* cam, float fov) {
    if (Present(cam)) cam->fieldOfView = fov;
}

// Get adds a listener when the object has none, so even clearing a handler with an empty callback
// can leave a new listener on the object.
ui::UIEventListener* GameObjectUtility::ListenerOf(engine::GameObject* go) {
    return Present(go) ? ui::UIEventListener::Get(go) : nullptr;
}

ui::UIEventListener* GameObjectUtility::ListenerOf(engine::Component* c) {
    return Present(c) ? ui::UIEventListener::Get(c->GetGameObject()) : nullptr;
}

void GameObjectUtility::SafeSetClickEvent(engine::GameObject* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onClick.Set(std::move(callback));
}
// Writes the same onClick slot as the GameObject overload, so setting a handler through a button's
// component replaces one set through its object, and the later call wins. The other event pairs
// work alike.
void GameObjectUtility::SafeSetClickEvent(engine::Component* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onClick.Set(std::move(callback));
}
void GameObjectUtility::SafeSetPressEvent(engine::GameObject* btn, BoolDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onPress.Set(std::move(callback));
}
void GameObjectUtility::SafeSetPressEvent(engine::Component* btn, BoolDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onPress.Set(std::move(callback));
}
void GameObjectUtility::SafeSetHoverEvent(engine::GameObject* btn, BoolDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onHover.Set(std::move(callback));
}
void GameObjectUtility::SafeSetHoverEvent(engine::Component* btn, BoolDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onHover.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragEvent(engine::GameObject* btn, VectorDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDrag.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragEvent(engine::Component* btn, VectorDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDrag.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragStartEvent(engine::GameObject* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragStart.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragStartEvent(engine::Component* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragStart.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragEndEvent(engine::GameObject* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragEnd.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragEndEvent(engine::Component* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragEnd.Set(std::move(callback));
}
// Drag over and drag out take only the object; a caller holding a component passes its
// GetGameObject().
void GameObjectUtility::SafeSetDragOverEvent(engine::GameObject* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragOver.Set(std::move(callback));
}
void GameObjectUtility::SafeSetDragOutEvent(engine::GameObject* btn, VoidDelegate callback) {
    if (auto* l = ListenerOf(btn)) l->onDragOut.Set(std::move(callback));
}

}  // namespace client
