#pragma once
// Small pieces the lobby menu popups share: a one-line grid that stacks its active children, the
// template helpers that build their rows and buttons in code, and reused-row bookkeeping.

#include <functional>
#include <string>
#include <string_view>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace client {

// Lays its active children out one after the other from its origin, a cell apart (downwards, or to
// the right), and then calls onReposition.
class MenuGrid : public engine::Behaviour {
public:
    enum class Arrangement { Vertical, Horizontal };
    Arrangement arrangement = Arrangement::Vertical;
    float cellWidth = 100;
    float cellHeight = 100;
    std::function<void()> onReposition;

    void Reposition();
    // Enabling the grid lays it out, as the kit's grids do.
    void OnEnable() override { Reposition(); }
};

namespace menu {

// A plain coloured rectangle.
ui::UISprite* Box(engine::GameObject& parent, std::string name, engine::Vector3 at, int width, int height,
                  int depth, engine::Color color);
// A button: a coloured box that takes touches, with a label child "Label".
engine::GameObject* Button(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                           int height, int depth, engine::Color color, std::string text = "");
// A label for text that players or servers chose: their "[rrggbb]" stays text.
ui::UILabel* PlainLabel(engine::GameObject& parent, std::string name, engine::Vector3 at, int width,
                        int height, int depth);
// The named descendant's component, or null.
template <class T>
T* Find(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.GetTransform()->Find(path);
    return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
}
engine::GameObject* FindObject(engine::GameObject& root, std::string_view path);

}  // namespace menu
}  // namespace client
