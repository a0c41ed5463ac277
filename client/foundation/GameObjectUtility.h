#pragma once
// Null-safe changes to scene objects: each helper does nothing when its target is missing (absent or
// destroyed), so that code updating a screen whose template lacks an element never breaks.

#include <memory>
#include <string>
#include <string_view>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/Utility.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/ui/UIEventListener.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace client {

class GameObjectUtility {
public:
    static void SafeSetActive(engine::GameObject* target, bool isActive);
    static void SafeSetActive(engine::Transform* target, bool isActive);
    static void SafeSetActive(engine::Component* target, bool isActive);
    // Runs the component's own SetActive, so that panels and effects do their own handling.
    static void SafeSetActive(MonoBehaviourObject* target, bool isActive);
    template <class T>
    static void SafeSetActive(const engine::Ref<T>& target, bool isActive) {
        SafeSetActive(target.Get(), isActive);
    }

    static void SafeSetEnable(engine::Behaviour* target, bool enable);

    // The object's own active flag; false when missing.
    static bool IsSafeActive(const engine::GameObject* target);
    static bool IsSafeActive(const engine::Transform* target);
    template <class T>
    static bool IsSafeActive(const engine::Ref<T>& target) {
        return IsSafeActive(target.Get());
    }

    // ---- Widgets.
    static void SafeText(ui::UILabel* label, std::string text);
    template <class... A>
    static void SafeTextFormat(ui::UILabel* label, std::string_view msg, const A&... objs) {
        if (Present(label)) label->text(Utility::SafeStringFormat(msg, objs...));
    }
    // The label's text; "" when it is missing.
    static std::string SafeGetText(const ui::UILabel* label);
    static void SafeColor(ui::UIWidget* widget, engine::Color color);
    static void SafeValue(ui::UIProgressBar* progressBar, float value);
    static void SafeSpriteName(ui::UISprite* sprite, std::string name);
    // Nothing when the texture is missing too.
    static void SafeMainTexture(ui::UITexture* texture, std::shared_ptr<const engine::Texture> mainTexture);
    static void SafeSetFOV(engine::Camera* cam, float fov);

    // ---- Input handlers, on the event listener of the target's object (added when it has none).
    // A call replaces the handler set before; an empty callback removes it. The click, drag start,
    // drag end, drag over and drag out handlers get the object; press and hover a flag too; drag
    // the delta too.
    using VoidDelegate = ui::UIEventListener::VoidDelegate;
    using BoolDelegate = ui::UIEventListener::BoolDelegate;
    using VectorDelegate = ui::UIEventListener::VectorDelegate;
    // Widgets and script components (a MonoBehaviourObject among them) go through their object.
    static void SafeSetClickEvent(engine::GameObject* btn, VoidDelegate callback);
    static void SafeSetClickEvent(engine::Component* btn, VoidDelegate callback);
    static void SafeSetPressEvent(engine::GameObject* btn, BoolDelegate callback);
    static void SafeSetPressEvent(engine::Component* btn, BoolDelegate callback);
    static void SafeSetHoverEvent(engine::GameObject* btn, BoolDelegate callback);
    static void SafeSetHoverEvent(engine::Component* btn, BoolDelegate callback);
    static void SafeSetDragEvent(engine::GameObject* btn, VectorDelegate callback);
    static void SafeSetDragEvent(engine::Component* btn, VectorDelegate callback);
    static void SafeSetDragStartEvent(engine::GameObject* btn, VoidDelegate callback);
    static void SafeSetDragStartEvent(engine::Component* btn, VoidDelegate callback);
    static void SafeSetDragEndEvent(engine::GameObject* btn, VoidDelegate callback);
    static void SafeSetDragEndEvent(engine::Component* btn, VoidDelegate callback);
    static void SafeSetDragOverEvent(engine::GameObject* btn, VoidDelegate callback);
    static void SafeSetDragOutEvent(engine::GameObject* btn, VoidDelegate callback);

private:
    static ui::UIEventListener* ListenerOf(engine::GameObject* go);
    static ui::UIEventListener* ListenerOf(engine::Component* c);
    static bool Present(const engine::Object* o) { return o && o->IsAlive(); }
};

}  // namespace client
