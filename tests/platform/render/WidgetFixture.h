#pragma once
// A UI root of real pixels (the screen's centre at the origin) with one panel, drawn offscreen, and
// a helper that places a widget of a size and colour under a parent.

#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace render::testing {

class WidgetScreenTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>()->scalingStyle = ui::UIRoot::Scaling::Flexible;
        panel = root->AddComponent<ui::UIPanel>();
    }

    template <class W>
    W* Add(engine::GameObject* parent, const char* name, engine::Vector3 at, int w, int h, engine::Color c,
           int depth = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        go->GetTransform()->SetLocalPosition(at);
        auto* widget = go->AddComponent<W>();
        widget->width = w;
        widget->height = h;
        widget->color = c;
        widget->depth = depth;
        return widget;
    }
    // Screen pixels of a point given from the screen's centre.
    Rgba At(float x, float y) const { return AtScreen(kWidth / 2.0f + x, kHeight / 2.0f + y); }

    engine::GameObject* root = nullptr;
    ui::UIPanel* panel = nullptr;
};

}  // namespace render::testing
