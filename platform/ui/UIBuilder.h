#pragma once
// Small helpers for building UI templates in code: a child object at a local position, a sprite,
// a label, and a button (a sprite that takes touches: a box collider of its size and a UIButton).

#include <string>

#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"

namespace ui::build {

engine::GameObject* Child(engine::GameObject& parent, std::string name, engine::Vector3 localPosition = {});
UIPanel* Panel(engine::GameObject& go, int depth);
UISprite* Sprite(engine::GameObject& parent, std::string name, engine::Vector3 localPosition, int width,
                 int height, int depth, std::string spriteName = "");
UILabel* Label(engine::GameObject& parent, std::string name, engine::Vector3 localPosition, int width,
               int height, int depth, std::string text = "");
// A box collider the size of the widget on `go` (or of width x height when it has none).
engine::BoxCollider* Collider(engine::GameObject& go, int width, int height);
// A button sprite with a collider, and a label child named "Label" above it.
engine::GameObject* Button(engine::GameObject& parent, std::string name, engine::Vector3 localPosition,
                           int width, int height, int depth, std::string spriteName = "");

}  // namespace ui::build
