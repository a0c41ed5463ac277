/*
 * Wraps the general UI builders with colour, font size and fill behaviour, so that screen
 * templates can be written as short lists of calls. Rect is also the base of FilledBar, and
 * ButtonLabel is the lookup that ColouredButton and the screens share to reach a button's text.
 */
#include "client/screens/StartupWidgets.h"

#include "platform/engine/Ref.h"
#include "platform/ui/UIBuilder.h"

namespace client::startup {

ui::UISprite* Rect(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                   int depth, engine::Color color) {
    ui::UISprite* sprite = ui::build::Sprite(parent, std::move(name), at, width, height, depth);
    sprite->color = color;
    return sprite;
}

engine::GameObject* ColouredButton(engine::GameObject& parent, std::string name, engine::Vector3 at,
                                   int width, int height, int depth, engine::Color color,
                                   engine::Color textColor) {
    engine::GameObject* button = ui::build::Button(parent, std::move(name), at, width, height, depth);
    if (auto* sprite = button->GetComponent<ui::UISprite>()) sprite->color = color;
    // The label is found by its name, so the builder has to call that child "Label" for the colour
    // and size to apply.
    if (ui::UILabel* label = ButtonLabel(button)) {
        label->color = textColor;
        label->fontSize = 24;
    }
    return button;
}

ui::UILabel* Text(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                  int depth, engine::Color color, int fontSize, bool markup) {
    ui::UILabel* label = ui::build::Label(parent, std::move(name), at, width, height, depth);
    label->color = color;
    label->fontSize = fontSize;
    label->supportEncoding = markup;
    return label;
}

// Uses two depths, the given one for the back and the next for the fill. A bar at depth 1 also
// takes depth 2, so overlapping text belongs at 3 or above.
ui::UIProgressBar* FilledBar(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                             int height, int depth) {
    engine::GameObject* go = ui::build::Child(parent, std::move(name), at);
    auto* bar = go->AddComponent<ui::UIProgressBar>();
    Rect(*go, "Background", {}, width, height, depth, colours::kBarBack);
    ui::UISprite* fill = Rect(*go, "Foreground", {}, width, height, depth + 1, colours::kBarFill);
    fill->type = ui::UISprite::Type::Filled;
    // Sets the starting fill directly, since the handler below runs only when onChange fires.
    fill->fillAmount(bar->value());
    // The handler is stored in the bar but also touches the fill, a separate object that may be
    // destroyed first. Refs let it test both before use.
    bar->onChange.Add([bar = engine::Ref<ui::UIProgressBar>(bar), fill = engine::Ref<ui::UISprite>(fill)] {
        if (fill && bar) fill->fillAmount(bar->value());
    });
    return bar;
}

ui::UILabel* ButtonLabel(engine::GameObject* button) {
    if (!button) return nullptr;
    // The first child named "Label" decides the result, even if it carries no UILabel; labels
    // under other names are not considered.
    for (engine::Transform* child : button->GetTransform()->Children())
        if (child->GetGameObject()->Name() == "Label")
            return child->GetGameObject()->GetComponent<ui::UILabel>();
    return nullptr;
}

}  // namespace client::startup
