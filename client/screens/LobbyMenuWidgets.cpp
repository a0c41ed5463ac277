/*
 * Helpers for laying out and building the lobby menus: a grid that places its active children in a
 * line, and functions that wrap the UI builder with the menus' colours and text. Names are moved
 * on to the builder, and the returned pointers refer to objects placed under the given parent.
 */
#include "client/screens/LobbyMenuWidgets.h"

#include "platform/engine/Transform.h"
#include "platform/ui/UIBuilder.h"

namespace client {

void MenuGrid::Reposition() {
    engine::Transform* self = GetTransform();
    int index = 0;
    for (int i = 0; i < self->ChildCount(); ++i) {
        engine::Transform* child = self->GetChild(i);
        // Inactive children take no cell. In a vertical grid with cellHeight 40 and three
        // children, hiding the second puts the first at y 0 and the third at y -40.
        if (!child->GetGameObject()->ActiveSelf()) continue;
        const float step = static_cast<float>(index++);
        child->SetLocalPosition(arrangement == Arrangement::Vertical
                                    ? engine::Vector3{0, -step * cellHeight, 0}
                                    : engine::Vector3{step * cellWidth, 0, 0});
    }
    // Runs after the last child is placed, and also when no child was active.
    if (onReposition) onReposition();
}

namespace menu {

ui::UISprite* Box(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                  int depth, engine::Color color) {
    ui::UISprite* sprite = ui::build::Sprite(parent, std::move(name), at, width, height, depth);
    sprite->color = color;
    return sprite;
}

engine::GameObject* Button(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                           int height, int depth, engine::Color color, std::string text) {
    engine::GameObject* button = ui::build::Button(parent, std::move(name), at, width, height, depth);
    // This relies on the builder putting the sprite on the button object itself.
    button->GetComponent<ui::UISprite>()->color = color;
    if (auto* label = Find<ui::UILabel>(*button, "Label")) {
        label->text(std::move(text));
        label->color = engine::Color(0, 0, 0, 1);
    }
    return button;
}

ui::UILabel* PlainLabel(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                        int height, int depth) {
    ui::UILabel* label = ui::build::Label(parent, std::move(name), at, width, height, depth);
    // Turning encoding off is the only difference from a label made by the builder directly.
    label->supportEncoding = false;
    return label;
}

engine::GameObject* FindObject(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.GetTransform()->Find(path);
    return t ? t->GetGameObject() : nullptr;
}

}  // namespace menu
}  // namespace client
