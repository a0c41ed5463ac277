/*
 * Assembles UI objects from code, with each widget helper making a child through Child and then
 * filling in its component. Button combines the others: it makes the sprite first, because
 * Collider reads the size and pivot from the widget on the object, and then adds the click
 * handling and the label.
 */
#include "platform/ui/UIBuilder.h"

#include "platform/ui/UIButton.h"

namespace ui::build {

engine::GameObject* Child(engine::GameObject& parent, std::string name, engine::Vector3 localPosition) {
    engine::GameObject* go = engine::GameObject::Create(std::move(name));
    // The child takes its place relative to the parent, and the next line sets that local position
    // outright.
    go->GetTransform()->SetParent(parent.GetTransform(), false);
    go->GetTransform()->SetLocalPosition(localPosition);
    go->SetLayer(parent.Layer());
    return go;
}

UIPanel* Panel(engine::GameObject& go, int depth) {
    UIPanel* panel = go.AddComponent<UIPanel>();
    if (panel) panel->depth(depth);
    return panel;
}

UISprite* Sprite(engine::GameObject& parent, std::string name, engine::Vector3 localPosition, int width,
                 int height, int depth, std::string spriteName) {
    auto* sprite = Child(parent, std::move(name), localPosition)->AddComponent<UISprite>();
    sprite->width = width;
    sprite->height = height;
    sprite->depth = depth;
    sprite->spriteName(std::move(spriteName));
    return sprite;
}

UILabel* Label(engine::GameObject& parent, std::string name, engine::Vector3 localPosition, int width,
               int height, int depth, std::string text) {
    auto* label = Child(parent, std::move(name), localPosition)->AddComponent<UILabel>();
    label->width = width;
    label->height = height;
    label->depth = depth;
    label->text(std::move(text));
    return label;
}

engine::BoxCollider* Collider(engine::GameObject& go, int width, int height) {
    auto* box = go.AddComponent<engine::BoxCollider>();
    // A widget's own size wins over the width and height passed in.
    if (const UIWidget* w = go.GetComponent<UIWidget>()) {
        width = w->width;
        height = w->height;
        const engine::Vector2 po = w->pivotOffset();
        // Moves the box from the pivot to the middle of the widget: with width 100, a pivot offset
        // of 0 gives a centre x of 50, and 0.5 gives 0.
        box->center = {(0.5f - po.x) * static_cast<float>(width), (0.5f - po.y) * static_cast<float>(height),
                       0};
    }
    box->size = {static_cast<float>(width), static_cast<float>(height), 0};
    return box;
}

engine::GameObject* Button(engine::GameObject& parent, std::string name, engine::Vector3 localPosition,
                           int width, int height, int depth, std::string spriteName) {
    UISprite* sprite =
        Sprite(parent, std::move(name), localPosition, width, height, depth, std::move(spriteName));
    engine::GameObject* go = sprite->GetGameObject();
    Collider(*go, width, height);
    go->AddComponent<UIButton>();
    // One depth above the sprite, so the text is drawn over it. The label gets no collider, so
    // touches on it find the button's.
    Label(*go, "Label", {}, width, height, depth + 1);
    return go;
}

}  // namespace ui::build
